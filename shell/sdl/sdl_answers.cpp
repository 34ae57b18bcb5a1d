// The game's platform questions, answered by SDL: the keyboard as it is now
// (and the pads as last read) and the high-resolution counter.
#include "sdl_input.h"
#include "world/platform.h"

bool keyHeld(int virtualKey) { return gameKeyHeld(virtualKey); }
bool queryCounterFrequency(std::int64_t& ticksPerSecond) { return sdlCounterFrequency(ticksPerSecond); }
std::int64_t queryCounter() { return sdlCounter(); }
