#include "record_line.h"

void startRecord(const Replay& replay, InputRecord& record) {
    record.frequency = replay.frequency;
    record.counter = 0;
}

void lineToRecord(const ReplayStep& line, InputRecord& record) {
    record.held = replayKeysHeld(line.keyMask);
    record.counter += line.ticks;
}

ReplayStep recordToLine(const InputRecord& record, std::int64_t ticks) { return {1, ticks, replayKeyMask(record.held)}; }
