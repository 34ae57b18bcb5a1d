#pragma once

#include <bitset>
#include <cstdint>

// A set of virtual-key codes (world/keys.h), one bit each.
using VirtualKeys = std::bitset<256>;

// What the world reads of its platform: one record, which the host takes just
// before initGame and before each frame step, from whatever it plays (the
// keyboard, pads and touch of a platform layer, or a replay's line). Nothing
// changes it while the world runs, so every question within a frame gets the
// answer the record was taken with. A recording is the stream of records.
struct InputRecord {
    VirtualKeys held;                  // the keys held
    std::int64_t counter = 0;          // what the counter reads
    std::int64_t frequency = 1000000;  // its ticks per second; 0: there is no counter
    long counterReads = 0;             // how often the world has read the counter (for tests)
};

extern InputRecord inputRecord;
