#pragma once

#include "replay/live_input.h"

// The live input on Windows: the high-resolution counter, and the thread's
// keyboard state (as of the messages handled so far) with the pads as last read.
class Win32LiveInput : public LiveInput {
public:
    std::int64_t counterFrequency() override;
    std::int64_t counter() override;
    VirtualKeys keysHeld() override;
};
