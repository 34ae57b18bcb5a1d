// The world's platform questions, answered from the script.
#include "scripted_platform.h"
#include "world/platform.h"

bool keyHeld(int virtualKey) { return scriptedKeyHeld(virtualKey); }
bool queryCounterFrequency(std::int64_t& ticksPerSecond) { return scriptedCounterFrequency(ticksPerSecond); }
std::int64_t queryCounter() { return scriptedCounter(); }
