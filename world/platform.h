#pragma once

#include <cstdint>

// What the game asks of its platform. The SDL shell answers from the real
// keyboard and clock; the replay tool, tests and benchmarks answer from scripts.

// Player control, every frame: is the key with this virtual-key code held now?
bool keyHeld(int virtualKey);

// initGame: the counter's ticks per second; false when there is no counter.
bool queryCounterFrequency(std::int64_t& ticksPerSecond);

// initGame and every frame: the counter's current value.
std::int64_t queryCounter();
