// The game's platform questions in the browser, answered by SDL: the keys by
// their physical places on the keyboard and the page's high-resolution clock.
#include "sdl_input.h"
#include "world/platform.h"

bool keyHeld(int virtualKey) { return sdlKeyHeld(virtualKey); }
bool queryCounterFrequency(std::int64_t& ticksPerSecond) { return sdlCounterFrequency(ticksPerSecond); }
std::int64_t queryCounter() { return sdlCounter(); }
