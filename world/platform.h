#pragma once

#include <cstdint>

// What the game asks of its platform, answered from the input record
// (input_record.h) that the host took before the frame; defined once, in
// input_record.cpp. No platform layer answers these itself: each writes the
// record instead.

// Player control, every frame: is the key with this virtual-key code held?
bool keyHeld(int virtualKey);

// initGame: the counter's ticks per second; false when there is no counter.
bool queryCounterFrequency(std::int64_t& ticksPerSecond);

// initGame and every frame: the counter's value.
std::int64_t queryCounter();
