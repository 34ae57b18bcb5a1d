#pragma once

#include <vector>

#include "shell/gamepad.h"

// The page's pads as the game's PadState: every gamepad that the Gamepad API
// has in its standard layout, and the page's touch controls as one more pad
// (the touch pad its stick, Jump and Fire its south and west buttons), so that
// one rule (gamepad.cpp) says what each holds.
void readWebPads(std::vector<PadState>& pads);
