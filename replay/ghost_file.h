#pragma once

#include <string>

#include "ghost.h"

// Reads the recording at `path` (UTF-8) and works out its ghost (readGhost).
// False, with the message to show after the program's name: "cannot race the
// ghost 'PATH': REASON" in kwsim's words for a script, or why the file cannot
// be read. True, with a note in `message` when one is due (an unfinished last
// line left out), or none.
bool loadGhost(const char* path, Ghost& ghost, std::string& message);

// The same for a desktop tool: what there is to say goes to standard error
// after the program's name.
bool loadGhost(const char* path, const char* program, Ghost& ghost);
