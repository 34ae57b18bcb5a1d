#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frame_capture.h"
#include "record_line.h"
#include "replay_pacer.h"

// A replay watched in the game window at its recorded pace, as kwplay plays
// one and the browser page does. Each pass of the window loop runs every frame
// whose recorded time has come on the real clock (ReplayPacer), with the
// script's keys and counter on the scripted platform, and draws only the last
// of them; a pass with none draws the kept picture again, so after the last
// frame the picture stays. The host answers the world's platform questions
// from the scripted platform meanwhile, and makes `capture` the world's scene.
class ReplayWatch {
public:
    // Readies the scripted platform for the replay's initGame (its frequency,
    // the counter at 0) and draws through `capture` into `screen`. The replay,
    // the capture and the screen outlive the watch.
    void begin(const Replay& replay, FrameCapture& capture, Scene& screen);

    // One pass at `now` on a real clock of `frequency` ticks a second; the
    // first pass is the replay's start. Returns whether the replay's last
    // frame ran in it.
    bool pass(std::int64_t now, std::int64_t frequency);

    bool started() const { return started_; }
    bool finished() const { return pacer_ && pacer_->finished(); }
    long long framesRun() const { return pacer_ ? pacer_->framesRun() : 0; }
    long long totalFrames() const { return totalFrames_; }
    // The world after the latest frame, as kwsim --final prints it (without
    // its newline).
    std::string stateLine() const;

private:
    std::optional<ReplayPacer> pacer_;
    LineToRecord lines_;
    FrameCapture* capture_ = nullptr;
    Scene* screen_ = nullptr;
    long long totalFrames_ = 0;
    bool started_ = false;
    std::int64_t start_ = 0;
};
