#include "stdout_binary.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// In text mode the C runtime writes CR LF for every LF.
void binaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }
