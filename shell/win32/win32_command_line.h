#pragma once

#include <string>
#include <vector>

// The program's command line as Windows keeps it (UTF-16), in words after
// the program's name, as UTF-8: a ghost's file may have any name.
std::vector<std::string> win32CommandWords();

// What the game has to say before its window opens (a command line it does
// not take, a ghost it cannot race): on standard error, and in a box titled
// "ERROR", since a program started from the desktop has no console.
void win32Refuse(const std::string& text);

// --help's or --version's text: on standard output, as on Linux, and in a box
// titled "KW Shooter" for a program started from the desktop.
void win32Answer(const std::string& text);
