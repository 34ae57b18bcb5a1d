#pragma once

#include "null_window_system.h"
#include "world/live_input.h"

// The live input without devices: no key is ever held, and the counter is
// the null window system's clock, which each shown frame moves, less the
// pauses the shell keeps (as every layer's counter).
class NullLiveInput : public LiveInput {
public:
    explicit NullLiveInput(NullWindowSystem& windows) : windows_(windows) {}
    std::int64_t counterFrequency() override { return 1000000; }
    std::int64_t counter() override;
    VirtualKeys keysHeld() override { return {}; }

private:
    NullWindowSystem& windows_;
};
