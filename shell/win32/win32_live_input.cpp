#include "win32_live_input.h"

#include <windows.h>

#include "shell/gamepad.h"
#include "shell/pause_account.h"
#include "shell/shell_state.h"

std::int64_t Win32LiveInput::counterFrequency() {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) ? std::int64_t(f.QuadPart) : 0;
}

std::int64_t win32Counter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

std::int64_t Win32LiveInput::counter() { return pauses.runningCounter(win32Counter()); }

// The same state that GetKeyState reads a key at a time: the top bit is down.
VirtualKeys Win32LiveInput::keysHeld() {
    BYTE state[256] = {};
    VirtualKeys held;
    if (GetKeyboardState(state))
        for (std::size_t k = 0; k < 256; ++k)
            if (state[k] & 0x80) held.set(k);
    return held | gamepads.held();
}
