#pragma once

#include "world/live_input.h"

// The high-resolution counter as it runs, pauses and all.
std::int64_t win32Counter();

// The live input on Windows: the high-resolution counter less the pauses that
// the shell's account kept on it (shell/pause_account.h; none unless the
// program measures them on win32Counter, as kwshooter.exe does), and the
// thread's keyboard state (as of the messages handled so far) with the pads
// as last read.
class Win32LiveInput : public LiveInput {
public:
    std::int64_t counterFrequency() override;
    std::int64_t counter() override;
    VirtualKeys keysHeld() override;
};
