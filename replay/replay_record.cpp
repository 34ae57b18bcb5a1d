/*
 * Steps the world by one frame and writes that frame as a replay line.
 */
#include "replay_record.h"

#include "record_line.h"
#include "world/game.h"
#include "world/input_record.h"
#include "world/world_state.h"

bool stepRecordedFrame(std::string& line) {
    // Read before stepFrame moves lastCounter: 100 before and 116 after give 16 ticks.
    const std::int64_t before = frameTimerStarted ? lastCounter : counterAtStart;
    const bool ok = stepFrame();
    line = replayStepLine(recordToLine(inputRecord, lastCounter - before));
    return ok;
}
