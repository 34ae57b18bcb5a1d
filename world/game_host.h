#pragma once

#include "live_input.h"

// What the window loop (shell/main_loop.h) runs: the world, fed one input
// record a frame. The game played live is the shell's LivePlay; replay's
// RunHost (replay/run_host.h) also records a game as it is played and watches
// a replay at its pace.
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
