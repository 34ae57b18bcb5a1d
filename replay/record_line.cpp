/*
 * Turns a replay's lines into the input record the world reads, and a record back into a line.
 */
#include "record_line.h"

void LineToRecord::start(const Replay& replay, InputRecord& record) {
    record.frequency = replay.frequency;
    record.counter = 0;
    // Makes the first frame write its keys even when its mask is 0, equal to keyMask_'s initial
    // value.
    keysWritten_ = false;
}

void LineToRecord::holdKeys(unsigned keyMask, InputRecord& record) {
    record.held = replayKeysHeld(keyMask);
    keyMask_ = keyMask;
    keysWritten_ = true;
}

ReplayStep recordToLine(const InputRecord& record, std::int64_t ticks) { return {1, ticks, replayKeyMask(record.held)}; }
