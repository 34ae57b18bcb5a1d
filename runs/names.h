#pragma once

#include <string>

// A player name: UTF-8, 1 to name_characters characters, no control
// characters (C0, DEL, C1, the line and paragraph separators, the direction
// overrides), no space at either end. Shown only as text.
bool validName(const std::string& name);
