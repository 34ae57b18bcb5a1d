#pragma once

#include "window_system.h"
#include "world/game_host.h"

// Written only by handleWindowMessage: 1 from a key's key-down until its key-up.
extern unsigned char keyDown[256];
// 1 for a key with a key-down since the loop last looked: a tap whose key-up
// comes before the next frame still counts (Escape and F1).
extern unsigned char keyPressed[256];
// 0 while the window is minimised: no frame runs then, and the game's clock
// stands still (pause_account.h).
extern bool windowActive;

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
extern int loopExitCode;
