/*
 * Walks a replay frame by frame, resting between calls on a step with frames left or at the end.
 */
#include "replay_cursor.h"

void ReplayCursor::skipFinishedSteps() {
    while (step_ < replay_->steps.size() && intoStep_ >= replay_->steps[step_].frames) {
        ++step_;
        intoStep_ = 0;
    }
}

const ReplayStep& ReplayCursor::next() {
    const ReplayStep& step = replay_->steps[step_];
    ++intoStep_;
    ticks_ += step.ticks;
    ++framesRun_;
    skipFinishedSteps();
    return step;
}

// Counts on a copy, so the cursor itself stays put.
std::int64_t ReplayCursor::ticksAfter(long long frames) const {
    ReplayCursor ahead = *this;
    for (long long n = 0; n < frames; ++n) {
        if (ahead.atEnd()) return -1;
        ahead.next();
    }
    return ahead.ticks_;
}
