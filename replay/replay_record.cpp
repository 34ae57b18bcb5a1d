#include "replay_record.h"

#include "replay_script.h"
#include "world/game.h"
#include "world/world_state.h"

bool stepRecordedFrame(bool (*held)(int virtualKey), std::string& line) {
    const std::int64_t before = frameTimerStarted ? lastCounter : counterAtStart;
    const bool ok = stepFrame();
    line = replayStepLine({1, lastCounter - before, heldReplayKeys(held)});
    return ok;
}
