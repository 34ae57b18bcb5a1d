#pragma once

#include <cstdint>

#include "replay_script.h"

// A place in a replay, between two frames: which step the next frame belongs
// to, and the script's counter after the frames run so far. runReplay and
// kwplay walk a replay with it.
class ReplayCursor {
public:
    explicit ReplayCursor(const Replay& replay) : replay_(&replay) { skipFinishedSteps(); }

    bool atEnd() const { return step_ == replay_->steps.size(); }
    // Moves past the next frame and returns its step. Not at the end only.
    const ReplayStep& next();
    // The counter after the next `frames` frames, or -1 when fewer are left.
    std::int64_t ticksAfter(long long frames) const;

    long long framesRun() const { return framesRun_; }
    std::int64_t ticks() const { return ticks_; }

private:
    void skipFinishedSteps();

    const Replay* replay_;
    std::size_t step_ = 0;        // the step of the next frame
    std::int64_t intoStep_ = 0;   // how many of its frames have run
    std::int64_t ticks_ = 0;
    long long framesRun_ = 0;
};
