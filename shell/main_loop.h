#pragma once

#include "shell_state.h"
#include "world/game_host.h"

// The key tables, the active flag and the exit code are the shell's
// (shell_state.h).

// The window procedure: records keys, the minimised state and resizes, and
// turns a close request into a quit.
void handleWindowMessage(const WindowEvent& event);

// The entry function's body: opens the window, runs the loop with `host` in
// its frame until Escape, a close request or a failed re-opening, and returns
// the exit code.
int runGame(GameHost& host);

// The same loop in its pieces, for a layer whose own event loop calls it (the
// browser, once per animation frame). startGame clears the key tables and
// opens the window for `host`; each runLoopPass handles every pending event,
// runs the host's frame and presents it, and toggles the display mode after
// F1. Both return false once the loop has ended, everything is released and
// loopExitCode holds the exit code.
bool startGame(GameHost& host);
bool runLoopPass();
