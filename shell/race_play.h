#pragma once

#include "replay/race.h"
#include "world/game_host.h"

// The game raced against a ghost (kwshooter --ghost): each frame the host's
// own, then the race's splits and its text (replay/race.h). The race is the
// world's scene, in front of the one that draws.
class RacePlay : public GameHost {
public:
    RacePlay(GameHost& host, Race& race) : host_(host), race_(race) {}
    void beforeInit() override { host_.beforeInit(); }
    bool frame() override {
        const bool ok = host_.frame();
        race_.afterFrame();
        return ok;
    }

private:
    GameHost& host_;
    Race& race_;
};
