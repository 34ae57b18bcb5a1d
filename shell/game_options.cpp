/*
 * Reads the command line's words in one pass from left to right, which stops at the first word it
 * cannot take and puts the reason in message.
 */
#include "game_options.h"

const char gameUsage[] =
    "usage: kwshooter [--ghost FILE | --help | --version]\n"
    "Plays the game. With --ghost, races the recording in FILE (kwplay --record's, the\n"
    "page's, a run of the archive: kwsubmit --fetch), drawn beside the player where it\n"
    "stood at the same moment of the world's time, with the difference to it at each\n"
    "platform and at the end.\n"
    "  --help     print this text and exit\n"
    "  --version  print the game's version and exit\n";

std::string gameUsageLine() {
    const std::string usage = gameUsage;
    return usage.substr(0, usage.find('\n') + 1);
}

bool readGameOptions(const std::vector<std::string>& words, GameOptions& options, std::string& message) {
    // Nothing of an earlier call survives, but after a refusal options may still hold what the
    // words before it set.
    options = GameOptions{};
    bool ghostGiven = false;  // apart from its name: an empty name is refused, not taken as none
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--help" || words[i] == "-h") {
            options.answer = gameUsage;
        } else if (words[i] == "--version") {
            // Help wins in either order: --help overwrites the answer, while --version fills only
            // an empty one.
            if (options.answer.empty()) options.answer = std::string("kwshooter ") + gameVersion + "\n";
        } else if (words[i] == "--ghost" && !ghostGiven && i + 1 < words.size() && !words[i + 1].empty()) {
            ghostGiven = true;
            // The ++i uses up the file name, so in "--ghost --help" the second word is a file
            // name.
            options.ghost = words[++i];
        } else {
            message = words[i] == "--ghost" ? (ghostGiven ? "one ghost at a time" : "--ghost needs a file name")
                                            : "unknown argument '" + words[i] + "'";
            return false;
        }
    }
    return true;
}
