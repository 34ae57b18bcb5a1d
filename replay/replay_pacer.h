#pragma once

#include <functional>

#include "replay_cursor.h"

// A replay played against a real clock, as kwplay plays it: each frame runs
// once the clock has reached its recorded time (the script's counter after the
// frame, in seconds from the start), never before.
class ReplayPacer {
public:
    explicit ReplayPacer(const Replay& replay) : replay_(&replay), cursor_(replay) {}

    // Runs every frame whose time is at or before `elapsed` seconds, in order,
    // through runFrame(step, drawn). Only the last of them is drawn: a replay
    // recorded faster than the screen shows frames keeps its pace. Returns
    // whether a frame ran.
    bool catchUp(double elapsed, const std::function<void(const ReplayStep& step, bool drawn)>& runFrame);

    bool finished() const { return cursor_.atEnd(); }
    long long framesRun() const { return cursor_.framesRun(); }

private:
    // The time of the frame after the next `ahead` ones; infinite past the end.
    double dueTime(long long ahead) const;

    const Replay* replay_;
    ReplayCursor cursor_;
};
