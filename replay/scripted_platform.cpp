/*
 * Answers platform questions from the shared struct `scripted`, which the host fills beforehand.
 */
#include "scripted_platform.h"

ScriptedPlatform scripted;

bool scriptedKeyHeld(int virtualKey) {
    // The range test comes first, so codes outside 0 to 255 read as not held.
    return virtualKey >= 0 && virtualKey < 256 && scripted.held[std::size_t(virtualKey)];
}

bool scriptedCounterFrequency(std::int64_t& ticksPerSecond) {
    if (!scripted.hasCounter) return false;
    ticksPerSecond = scripted.frequency;
    return true;
}

std::int64_t scriptedCounter() {
    ++scripted.counterReads;
    return scripted.counter;
}
