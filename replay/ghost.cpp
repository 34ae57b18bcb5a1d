#include "ghost.h"

#include <algorithm>

#include "replay_run.h"
#include "world/game.h"
#include "world/world_state.h"

bool Ghost::workOut(const Replay& replay, std::string& why) {
    times_.clear();
    boxes_.clear();
    splits_.clear();
    end_ = End::stopped;
    if (replay.steps.empty()) {
        why = "it holds no frame to race (the file is empty, or holds comments alone)";
        return false;
    }
    resetWorld();
    times_.push_back(0);  // initGame leaves the player where the reset put it
    boxes_.push_back(player.box);
    runReplayWhile(replay, [&](const FrameReport& report) {
        const double seconds = worldSeconds();
        const bool completed = report.levelComplete && !report.gameOver;
        times_.push_back(seconds);
        boxes_.push_back(player.box);
        splits_.afterFrame(player, completed, seconds);
        if (report.gameOver) end_ = End::died;
        if (completed) end_ = End::completed;
        return end_ == End::stopped;
    });
    resetWorld();
    return true;
}

Ghost::Seen Ghost::at(double seconds, Rect& box) const {
    if (end_ != End::stopped && seconds >= times_.back()) {
        box = boxes_.back();
        return Seen::mark;
    }
    if (seconds > times_.back()) return Seen::nothing;
    // The last state at or before that time: of several frames at one time
    // (frames of 0 ticks), the latest. Before the start (no time of a run), the start.
    const auto after = std::upper_bound(times_.begin(), times_.end(), seconds);
    box = boxes_[after == times_.begin() ? 0 : std::size_t(after - times_.begin()) - 1];
    return Seen::box;
}

bool readGhost(std::string_view text, Ghost& ghost, std::string& message) {
    Replay replay;
    if (!readReplay(text, replay, message)) return false;
    std::string why;
    if (!ghost.workOut(replay, why)) {
        message = why;
        return false;
    }
    return true;
}
