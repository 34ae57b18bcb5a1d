#pragma once

#include <string>
#include <vector>

// The game's command line, the same on every desktop layer: each hands over
// its words after the program's name, as UTF-8.
//   kwshooter [--ghost FILE]
struct GameOptions {
    std::string ghost;  // the recording to race, or empty
    bool help = false;  // --help: the usage, and nothing else
};

extern const char gameUsage[];

// False, with what to say (after the program's name), for words the game does not take.
bool readGameOptions(const std::vector<std::string>& words, GameOptions& options, std::string& message);
