#pragma once

#include "replay/live_input.h"

// A layer's live input that reads whatever the test sets: keys, counter, frequency.
class ScriptedLiveInput : public LiveInput {
public:
    VirtualKeys held;
    std::int64_t now = 0;
    std::int64_t frequency = 1000000;

    std::int64_t counterFrequency() override { return frequency; }
    std::int64_t counter() override { return now; }
    VirtualKeys keysHeld() override { return held; }
};
