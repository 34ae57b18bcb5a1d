/*
 * Answers the world's key and counter questions from the global `scripted`, so time stands still
 * until the host changes the stored counter.
 */
#include "scripted_platform.h"

#include "world/platform.h"

ScriptedPlatform scripted;

bool keyHeld(int virtualKey) { return virtualKey >= 0 && virtualKey < 256 && scripted.held[std::size_t(virtualKey)]; }

bool queryCounterFrequency(std::int64_t& ticksPerSecond) {
    if (!scripted.hasCounter) return false;
    ticksPerSecond = scripted.frequency;
    return true;
}

std::int64_t queryCounter() {
    ++scripted.counterReads;
    return scripted.counter;
}
