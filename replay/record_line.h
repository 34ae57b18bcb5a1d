#pragma once

#include <cstdint>

#include "replay_script.h"
#include "world/input_record.h"

// A replay's lines and the input record the world reads, both ways: running a
// replay (replay_run.h), watching one (replay_watch.h) and the tests feed
// each frame's line into the record with lineToRecord; recording a game
// (replay_record.h) gives the record each frame ran on as its line with
// recordToLine. A recording watched or run gives the world the records it
// was made from.

// The record initGame reads before a replay's first frame: the frequency of
// its first line, the counter at 0.
void startRecord(const Replay& replay, InputRecord& record);

// A line to a record: one frame of a `frame` or `repeat` line, as the record
// it runs on: the line's keys held, the counter on by its ticks.
void lineToRecord(const ReplayStep& line, InputRecord& record);

// A record to a line: the record a frame ran on, as that frame's line: the
// replay keys it held, and `ticks`, the time the world measured for the frame
// (from its previous reading of the counter).
ReplayStep recordToLine(const InputRecord& record, std::int64_t ticks);
