#pragma once

#include <string>

// A session recorded as it is played, as kwplay --record and the browser page
// record one: the script's first line is replayFrequencyLine of the counter's
// frequency, then one line for each frame the world runs.

// Runs the world's frame (stepFrame) on the input record the host has just
// taken, and gives the record as its line: the ticks the world measured (from
// the previous frame's reading, or initGame's for the first) and the replay
// keys held. Returns stepFrame's result.
bool stepRecordedFrame(std::string& line);
