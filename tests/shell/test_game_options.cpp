#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game_options.h"

// The game's command line: what it takes, what it answers, and each refusal in its words.
TEST(GameOptions, TakesAGhostAnswersHelpAndVersionAndRefusesTheRestInWords) {
    const std::string help = gameUsage, version = std::string("kwshooter ") + gameVersion + "\n";
    struct Case {
        std::vector<std::string> words;
        bool taken;
        const char* ghost;       // when taken
        std::string answer;      // when taken
        const char* message;     // when refused
    };
    const Case cases[] = {
        {{}, true, "", "", ""},
        {{"--ghost", "best.replay"}, true, "best.replay", "", ""},
        {{"--help"}, true, "", help, ""},
        {{"-h"}, true, "", help, ""},
        {{"--version"}, true, "", version, ""},
        {{"--version", "--help"}, true, "", help, ""},  // the usage wins, as it says what --version is
        {{"--help", "--version"}, true, "", help, ""},
        {{"--ghost"}, false, "", "", "--ghost needs a file name"},
        {{"--ghost", ""}, false, "", "", "--ghost needs a file name"},  // no name is no ghost taken in silence
        {{"--ghost", "", "--ghost", "b.replay"}, false, "", "", "--ghost needs a file name"},
        {{"--ghost", "a.replay", "--ghost", "b.replay"}, false, "", "", "one ghost at a time"},
        {{"--fullscreen"}, false, "", "", "unknown argument '--fullscreen'"},
        {{"--version", "now"}, false, "", "", "unknown argument 'now'"},
        {{"-v"}, false, "", "", "unknown argument '-v'"},
        {{"best.replay"}, false, "", "", "unknown argument 'best.replay'"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string message;
        const std::string line = testing::PrintToString(c.words);
        ASSERT_EQ(readGameOptions(c.words, options, message), c.taken) << line;
        if (c.taken) {
            EXPECT_EQ(options.ghost, c.ghost) << line;
            EXPECT_EQ(options.answer, c.answer) << line;
        } else {
            EXPECT_EQ(message, c.message) << line;
        }
    }
}

// The line that follows a refusal is the usage's first (the program's answers
// and the version's source: tests/shell/command_line.sh).
TEST(GameOptions, TheUsageLineIsTheUsagesFirst) {
    EXPECT_EQ(gameUsageLine(), "usage: kwshooter [--ghost FILE | --help | --version]\n");
    EXPECT_EQ(std::string(gameUsage).rfind(gameUsageLine(), 0), 0u);
}
