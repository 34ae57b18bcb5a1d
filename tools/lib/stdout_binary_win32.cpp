#include "stdout_binary.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// In text mode the C runtime writes CR LF for every LF.
void binaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

unsigned coresToUse() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
    unsigned n = 0;
    for (; process; process &= process - 1) ++n;
    return n;
}
