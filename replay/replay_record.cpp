/*
 * Turns one world step into one script line, using the difference between two counter readings.
 */
#include "replay_record.h"

#include "replay_script.h"
#include "world/game.h"
#include "world/input_record.h"
#include "world/world_state.h"

bool stepRecordedFrame(std::string& line) {
    // Taken before stepFrame, which moves lastCounter on.
    const std::int64_t before = frameTimerStarted ? lastCounter : counterAtStart;
    const bool ok = stepFrame();
    line = replayStepLine({1, lastCounter - before, replayKeyMask(inputRecord.held)});
    return ok;
}
