#pragma once

#include <bitset>
#include <cstdint>

// The platform answered from a script instead of a keyboard and a clock: the
// replay tools, the tests, the benchmarks and the fuzzers set these fields.
struct ScriptedPlatform {
    std::bitset<256> held;             // virtual-key codes held now
    std::int64_t counter = 0;          // what the counter reads now
    std::int64_t frequency = 1000000;  // ticks per second
    bool hasCounter = true;            // false: the frequency query fails
    long counterReads = 0;             // how often the world read the counter
};

extern ScriptedPlatform scripted;

// The world's platform questions answered from `scripted`. The library
// kwscripted makes them the world's answers; a host with answers of its own
// (kwplay) calls them when it plays a script.
bool scriptedKeyHeld(int virtualKey);
bool scriptedCounterFrequency(std::int64_t& ticksPerSecond);
std::int64_t scriptedCounter();
