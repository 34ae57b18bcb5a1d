#pragma once

#include "ghost.h"

// Reads the recording at `path` (UTF-8) and works out its ghost (readGhost).
// On failure prints "PROGRAM: cannot race the ghost 'PATH': REASON" (kwsim's
// words for the script) or why the file cannot be read, on standard error,
// and returns false; a note on a script that still reads is printed too.
bool loadGhost(const char* path, const char* program, Ghost& ghost);
