/*
 * Gives the null clock less paused ticks: 50001 with 16667 paused reads 33334.
 */
#include "null_live_input.h"

#include "shell/shell_state.h"

std::int64_t NullLiveInput::counter() { return pauses.runningCounter(windows_.now); }
