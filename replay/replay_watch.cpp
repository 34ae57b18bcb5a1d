/*
 * Plays a replay against the real clock. begin fills the pacer and inputRecord from the script;
 * each pass then turns the clock into seconds since the first pass and lets the pacer run the
 * frames due, each loading its step into inputRecord before stepFrame. begin has to come first, as
 * pass uses the pacer and both pointers unchecked.
 */
#include "replay_watch.h"

#include "world/input_record.h"
#include "world/game.h"
#include "world/world_state.h"
#include "world_json.h"

void ReplayWatch::begin(const Replay& replay, FrameCapture& capture, Scene& screen) {
    pacer_.emplace(replay);
    capture_ = &capture;
    screen_ = &screen;
    totalFrames_ = 0;
    for (const ReplayStep& step : replay.steps) totalFrames_ += step.frames;
    started_ = false;
    lines_.start(replay, inputRecord);
    capture.target = &screen;  // initGame's render state
}

bool ReplayWatch::pass(std::int64_t now, std::int64_t frequency) {
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    // Measured from the first pass rather than summed, so rounding doesn't build up: 50000 ticks
    // at 1000000 a second give 0.05.
    const double elapsed = double(now - start_) / double(frequency);
    bool ended = false;
    const bool ran = pacer_->catchUp(elapsed, [&](const ReplayStep& step, bool drawn) {
        lines_.frame(step, inputRecord);
        capture_->target = drawn ? screen_ : nullptr;
        stepFrame();
        if (pacer_->finished()) ended = true;
    });
    // After a display-mode switch the new window needs the picture too.
    if (!ran) {
        if (capture_->empty())
            screen_->clear();
        else
            capture_->drawInto(*screen_);
    }
    return ended;
}

std::string ReplayWatch::stateLine() const {
    return worldStateJson(framesRun(), frameTime, capture_->drewLevelComplete(), capture_->drewGameOver());
}
