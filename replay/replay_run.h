#pragma once

#include <functional>

#include "replay_script.h"

class Scene;

struct FrameReport {
    long long frame = 0;         // from 1
    bool levelComplete = false;  // this frame drew "Level Complete"
    bool gameOver = false;       // this frame drew "Game Over"
};

// Holds the keys of a replay key mask in the input record.
void holdReplayKeys(unsigned keyMask);

// Runs a checked replay on the world from its current state: initGame with the
// counter at 0, then every frame with its ticks and keys. `drawing`, when set,
// gets the render state of initGame and the last frame's drawing (only that
// frame is drawn, unless drawEveryFrame). afterFrame runs after every frame's
// stepFrame.
void runReplay(const Replay& replay, Scene* drawing, const std::function<void(const FrameReport&)>& afterFrame,
               bool drawEveryFrame = false);

// The same without drawing, until afterFrame returns false: the frames after
// that one are not run (the archive stops at the frame that decides a run).
void runReplayWhile(const Replay& replay, const std::function<bool(const FrameReport&)>& afterFrame);
