#pragma once

#include <string>

// A session recorded as it is played, as kwplay --record and the browser page
// record one: the script's first line is replayFrequencyLine of the counter's
// frequency, then one line for each frame the world runs.

// Runs the world's frame (stepFrame) and gives its line: the ticks the world
// measured (from the previous frame's reading, or initGame's for the first)
// and the game keys that `held` says are held, which stay as they are while
// the frame runs. Returns stepFrame's result.
bool stepRecordedFrame(bool (*held)(int virtualKey), std::string& line);
