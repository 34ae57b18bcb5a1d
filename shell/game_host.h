#pragma once

#include "live_input.h"

// What the window loop runs: the world, fed one input record a frame. The game
// played live is LivePlay, below; the replay library's RunHost also records a
// game as it is played and watches a replay at its pace.
class GameHost {
public:
    virtual ~GameHost() = default;
    // Window opening, just before initGame: the record that initGame reads
    // (the counter and its frequency).
    virtual void beforeInit() = 0;
    // The frame of one loop pass while the window is active: takes the record
    // and steps the world (a replay may run several frames, or none). False
    // ends the loop, as a failed frame step does.
    virtual bool frame() = 0;
};

// The game as kwshooter plays it: each frame the layer's live record, then
// the world's step.
class LivePlay : public GameHost {
public:
    explicit LivePlay(LiveInput& live) : live_(live) {}
    void beforeInit() override;
    bool frame() override;

private:
    LiveInput& live_;
};
