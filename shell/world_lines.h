#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

#include "world/game_host.h"

// Another host's game with a line of the world written after each of its
// frames, for the end-to-end tests of the game itself (it keeps no recording):
// they wait for frames and check the world on these lines, not on the clock.
//   FRAME DT ALIVE PLAYER_X PLAYER_Y PLAYER_VY CRITTERS SECONDS BULLETS
// FRAME counts from 1, DT is the frame's measured time in seconds, ALIVE is
// true or false, SECONDS is the layer's own clock, pauses and all, and
// CRITTERS and BULLETS count the critters and the bullets (of either owner). Each
// opening of the window (at the start and after each display switch) writes
// "open SECONDS". Each line is flushed as it is written.
class WorldLines : public GameHost {
public:
    WorldLines(GameHost& host, std::FILE* out, std::function<double()> clockSeconds)
        : host_(host), out_(out), clockSeconds_(std::move(clockSeconds)) {}
    void beforeInit() override;
    bool frame() override;

private:
    GameHost& host_;
    std::FILE* out_;
    std::function<double()> clockSeconds_;
    long long frames_ = 0;
};

// runWithWorldLines: `run(host)`, or, when KWSHOOTER_WORLD_LINES names a file,
// `run` of the host with its world lines written there. PROGRAM names the
// program in the message of a file that cannot be written (exit status 1).
int runWithWorldLines(GameHost& host, std::function<double()> clockSeconds,
                      const std::function<int(GameHost&)>& run, const char* program);
