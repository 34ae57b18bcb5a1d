#pragma once

#include "world/live_input.h"
#include "shell/pause_account.h"
#include "shell/shell_state.h"

// A layer's live input that reads whatever the test sets: keys, counter,
// frequency. As a layer does, it leaves out of the counter the pauses that the
// shell's account keeps (on `now`, once a test measures them on it).
class ScriptedLiveInput : public LiveInput {
public:
    VirtualKeys held;
    std::int64_t now = 0;
    std::int64_t frequency = 1000000;

    std::int64_t counterFrequency() override { return frequency; }
    std::int64_t counter() override { return pauses.runningCounter(now); }
    VirtualKeys keysHeld() override { return held; }
};
