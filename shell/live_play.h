#pragma once

#include "world/game_host.h"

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
