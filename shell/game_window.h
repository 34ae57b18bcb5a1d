#pragma once

#include "shell_state.h"
#include "world/game_host.h"

// The one window with its double-buffered OpenGL context, on the layer's
// WindowSystem (shell_state.h holds the mode and size).

// 80 % of the desktop in each dimension, with the float windowShareOfDesktop (window_share.h), truncated.
void setWindowSizeFromDesktop(int desktopWidth, int desktopHeight);

// Builds window and context in the given mode, sets the projection and runs
// initGame. On failure shows its message, releases what it built and returns false.
bool openGameWindow(bool fullscreen);

// Leaves fullscreen and releases context, device context, window and class, each
// step running whatever the earlier ones gave; a message for each failed release.
void closeGameWindow();
