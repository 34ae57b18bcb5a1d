// The game's platform questions, answered by Windows: the thread's keyboard
// state (as of the messages handled so far, so it stays the same through a
// frame), the pads as last read, and the high-resolution counter.
#include <windows.h>

#include "shell/gamepad.h"
#include "world/platform.h"

bool keyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0 || gamepads.holds(virtualKey); }

bool queryCounterFrequency(std::int64_t& ticksPerSecond) {
    LARGE_INTEGER f;
    if (!QueryPerformanceFrequency(&f)) return false;
    ticksPerSecond = f.QuadPart;
    return true;
}

std::int64_t queryCounter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}
