#pragma once

#include "window_system.h"

// Written only by handleWindowMessage: 1 from a key's key-down until its key-up.
extern unsigned char keyDown[256];
// 1 for a key with a key-down since the loop last looked: a tap whose key-up
// comes before the next frame still counts (Escape and F1).
extern unsigned char keyPressed[256];
// 0 while the window is minimised: no frame runs then.
extern bool windowActive;

// The window procedure: records keys, the minimised state and resizes, and
// turns a close request into a quit.
void handleWindowMessage(const WindowEvent& event);

// The frame that the loop runs on every pass while the window is active:
// stepFrame, unless a host wraps it (the replay tool that records or plays a
// session). A false result ends the loop, as a failed frame step would.
extern bool (*frameStep)();

// The entry function's body: opens the window, runs the loop until Escape, a
// close request or a failed re-opening, and returns the exit code.
int runGame();

// The same loop in its pieces, for a host whose own event loop calls it (the
// browser, once per animation frame). startGame opens the window; each
// runLoopPass handles every pending event, runs a frame and presents it, and
// toggles the display mode after F1. Both return false once the loop has
// ended, everything is released and loopExitCode holds the exit code.
bool startGame();
bool runLoopPass();
extern int loopExitCode;
