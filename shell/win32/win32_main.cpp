// kwshooter.exe: the game in a Win32 window with a WGL context.
#include <windows.h>

#include <cstdio>
#include <string>

#include "render/render.h"
#include "shell/game_options.h"
#include "shell/game_window.h"
#include "shell/live_game.h"
#include "shell/main_loop.h"
#include "shell/pause_account.h"
#include "shell/world_lines.h"
#include "win32_command_line.h"
#include "win32_gamepads.h"
#include "win32_live_input.h"
#include "win32_window_system.h"
#include "world/scene.h"
#include "shell/shell_state.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // kwshooter.exe [--ghost FILE], as on Linux.
    GameOptions options;
    std::string message;
    if (!readGameOptions(win32CommandWords(), options, message)) {
        win32Refuse(message + "\n\n" + gameUsageLine());
        return 2;
    }
    if (!options.answer.empty()) {
        win32Answer(options.answer);
        return 0;
    }
    GLScene glScene;
    Win32LiveInput live;
    LiveGame game(live, glScene);
    const bool ready = game.prepare(options, message);
    if (!ready) {
        win32Refuse(message);
        return 2;
    }
    // A ghost taken with a note (its unfinished last line left out): said, as on Linux.
    if (!message.empty()) std::fprintf(stderr, "kwshooter: %s\n", message.c_str());
    int screenWidth = 0, screenHeight = 0;
    win32ScreenSize(screenWidth, screenHeight);
    setWindowSizeFromDesktop(screenWidth, screenHeight);
    loadXInput();  // none: the keyboard alone plays
    Win32WindowSystem win32;
    windowSystem = &win32;
    shell.project = setProjection;
    scene = &game.drawing();
    pauses.measureOn(win32Counter);
    // KWSHOOTER_WORLD_LINES=FILE: a line of the world after each frame, for the
    // end-to-end tests.
    const double frequency = double(live.counterFrequency());
    return runWithWorldLines(
        game.host(), [frequency] { return double(win32Counter()) / frequency; },
        [](GameHost& host) { return runGame(host); }, "kwshooter");
}
