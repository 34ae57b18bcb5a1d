#pragma once

#include "window_system.h"
#include "world/game_host.h"

// The shell's state: one window with its double-buffered OpenGL context.
extern WindowSystem* windowSystem;
extern WindowHandle mainWindow;
extern DeviceHandle deviceContext;
extern ContextHandle renderContext;
extern bool fullscreenMode;
extern int windowWidth;   // client size; also the fullscreen display mode
extern int windowHeight;
// What runs in the window: startGame sets it, window opening asks it for the
// record that initGame reads.
extern GameHost* gameHost;

// 80 % of the desktop in each dimension, with the float 0.8, truncated.
void setWindowSizeFromDesktop(int desktopWidth, int desktopHeight);

// Builds window and context in the given mode, sets the projection and runs
// initGame. On failure shows its message, releases what it built and returns false.
bool openGameWindow(bool fullscreen);

// Leaves fullscreen and releases context, device context, window and class, each
// step running whatever the earlier ones gave; a message for each failed release.
void closeGameWindow();
