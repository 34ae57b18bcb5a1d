// kwshooter.exe: the game in a Win32 window with a WGL context.
#include <windows.h>

#include "render/render.h"
#include "shell/game_window.h"
#include "shell/live_play.h"
#include "shell/main_loop.h"
#include "shell/pause_account.h"
#include "shell/world_lines.h"
#include "win32_gamepads.h"
#include "win32_live_input.h"
#include "win32_window_system.h"
#include "world/scene.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int screenWidth = 0, screenHeight = 0;
    win32ScreenSize(screenWidth, screenHeight);
    setWindowSizeFromDesktop(screenWidth, screenHeight);
    loadXInput();  // none: the keyboard alone plays
    Win32WindowSystem win32;
    windowSystem = &win32;
    GLScene glScene;
    scene = &glScene;
    Win32LiveInput live;
    LivePlay play(live);
    pauses.measureOn(win32Counter);
    // KWSHOOTER_WORLD_LINES=FILE: a line of the world after each frame, for the
    // end-to-end tests.
    const double frequency = double(live.counterFrequency());
    return runWithWorldLines(
        play, [frequency] { return double(win32Counter()) / frequency; },
        [](GameHost& host) { return runGame(host); }, "kwshooter");
}
