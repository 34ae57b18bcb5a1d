#pragma once

#include <cstdint>

#include "replay_script.h"
#include "world/input_record.h"

// A replay's lines and the input record the world reads, both ways. Running a
// replay (replay_run.h), watching one (replay_watch.h) and the tools and tests
// that step the world on a script feed each frame's line into the record with
// a LineToRecord; recording a game (replay_record.h) gives the record each
// frame ran on as its line with recordToLine. So a recording run or watched
// gives the world the records it was made from.

// A line to a record: a replay's frames, in order, into the record each runs
// on. Between start and the replay's last frame nothing else writes the
// record's keys: they are written when a frame's differ from the frame
// before's (most frames hold the keys of the one before, and a replay runs
// tens of thousands of them).
class LineToRecord {
public:
    // The record initGame reads before the replay's first frame: the frequency
    // of its first line, the counter at 0.
    void start(const Replay& replay, InputRecord& record);
    // One frame of a `frame` or `repeat` line: the line's keys held, the
    // counter on by its ticks. Here, to be inlined in the loops of frames.
    void frame(const ReplayStep& line, InputRecord& record) {
        if (!keysWritten_ || line.keyMask != keyMask_) holdKeys(line.keyMask, record);
        record.counter += line.ticks;
    }

private:
    void holdKeys(unsigned keyMask, InputRecord& record);

    unsigned keyMask_ = 0;     // the keys written last
    bool keysWritten_ = false; // none since start
};

// A record to a line: the record a frame ran on, as that frame's line: the
// replay keys it held, and `ticks`, the time the world measured for the frame
// (from its previous reading of the counter).
ReplayStep recordToLine(const InputRecord& record, std::int64_t ticks);
