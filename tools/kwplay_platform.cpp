/*
 * Sends key state, counter frequency and counter readings to the script or to the live machine;
 * answersFromScript is tested again on every call, so a change takes effect at the next question.
 */
#include "kwplay_platform.h"

#include "replay/scripted_platform.h"
#include "shell/sdl/sdl_input.h"
#include "world/platform.h"

bool answersFromScript = false;

bool keyHeld(int virtualKey) { return answersFromScript ? scriptedKeyHeld(virtualKey) : gameKeyHeld(virtualKey); }

bool queryCounterFrequency(std::int64_t& ticksPerSecond) {
    return answersFromScript ? scriptedCounterFrequency(ticksPerSecond) : sdlCounterFrequency(ticksPerSecond);
}

std::int64_t queryCounter() { return answersFromScript ? scriptedCounter() : sdlCounter(); }
