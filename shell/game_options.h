#pragma once

#include <string>
#include <vector>

// The game's command line, the same on every desktop layer: each hands over
// its words after the program's name, as UTF-8.
//   kwshooter [--ghost FILE | --help | --version]
struct GameOptions {
    std::string ghost;   // the recording to race, or empty
    std::string answer;  // --help's usage or --version's line: printed (status 0), and nothing else done
};

// --help's text, whose first line is the usage line.
extern const char gameUsage[];
// The project's version (CMake's PROJECT_VERSION), in game_version.cpp made by the build.
extern const char gameVersion[];

// The usage line alone, which follows a refusal.
std::string gameUsageLine();

// False, with what to say (after the program's name), for words the game does not take.
bool readGameOptions(const std::vector<std::string>& words, GameOptions& options, std::string& message);
