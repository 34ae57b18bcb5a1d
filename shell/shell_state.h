#pragma once

#include "gamepad.h"
#include "pause_account.h"
#include "window_system.h"

class GameHost;

// The shell's state, in one struct as the world's is (world/world_state.h):
// the platform layer under the window, what runs in it, the window's mode and
// size, the key tables of the window procedure, the loop's state, the pads
// and the pauses of the game's clock.
struct ShellState {
    WindowSystem* windowSystem = nullptr;  // the layer's, set by its entry point
    // What runs in the window: startGame sets it, window opening asks it for
    // the record that initGame reads.
    GameHost* gameHost = nullptr;
    // The projection of a client size for the drawing (render's setProjection),
    // set by the layer's entry point; null where nothing is drawn (shell/null/).
    void (*project)(int width, int height) = nullptr;
    bool fullscreenMode = false;
    int windowWidth = 0;   // client size; also the fullscreen display mode
    int windowHeight = 0;
    // Written only by handleWindowMessage: 1 from a key's key-down until its key-up.
    unsigned char keyDown[256] = {};
    // 1 for a key with a key-down since the loop last looked: a tap whose
    // key-up comes before the next frame still counts (Escape and F1).
    unsigned char keyPressed[256] = {};
    // 0 while the window is minimised: no frame runs then, and the game's
    // clock stands still (pause_account.h).
    bool windowActive = true;
    int loopExitCode = 0;  // once the loop has ended (main_loop.h)
    Gamepads gamepads;     // the running game's, read by its platform layer
    PauseAccount pauses;   // the spans the game's clock stands still through
};

extern ShellState shell;

inline constexpr WindowSystem*& windowSystem = shell.windowSystem;
inline constexpr GameHost*& gameHost = shell.gameHost;
inline constexpr bool& fullscreenMode = shell.fullscreenMode;
inline constexpr int& windowWidth = shell.windowWidth;
inline constexpr int& windowHeight = shell.windowHeight;
inline constexpr unsigned char (&keyDown)[256] = shell.keyDown;
inline constexpr unsigned char (&keyPressed)[256] = shell.keyPressed;
inline constexpr bool& windowActive = shell.windowActive;
inline constexpr int& loopExitCode = shell.loopExitCode;
inline constexpr Gamepads& gamepads = shell.gamepads;
inline constexpr PauseAccount& pauses = shell.pauses;
