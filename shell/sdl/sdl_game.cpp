#include "sdl_game.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/render.h"
#include "sdl_input.h"
#include "sdl_window_system.h"
#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "shell/pause_account.h"
#include "world/scene.h"
#include "shell/shell_state.h"

namespace {

// Why the video system would not start. SDL says only that it found no video
// device; on X (the driver asked for above, unless SDL_VIDEODRIVER names
// another) the display that DISPLAY names is what was not there.
std::string videoFailure() {
    const std::string why = sdlError();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::string(driver) != "x11") return why;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display: DISPLAY is not set (" + why + ")";
    return std::string("cannot open the X display '") + display + "' that DISPLAY names (" + why + ")";
}

}  // namespace

int runGameOnSdl(GameHost& host, Scene& drawing, const char* program) {
    sdlProgramName = program;
    // The stroke font library speaks X, so the window is an X window too (on
    // Wayland through XWayland); SDL_VIDEODRIVER in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // No screen saver or monitor power-down while the game runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // Another window taking the focus leaves a fullscreen game running behind it;
    // only minimising stops it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot start the video system: %s\n", program, videoFailure().c_str());
        return 1;
    }
    SDL_DisableScreenSaver();
    // Pads by the places of their buttons (south jumps on every make), and none
    // at all where SDL cannot read them: the keyboard still plays.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "%s: no gamepads: %s\n", program, sdlError().c_str());

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        std::fprintf(stderr, "%s: cannot read the desktop's size: %s\n", program, sdlError().c_str());
        SDL_Quit();
        return 1;
    }
    setWindowSizeFromDesktop(desktop.w, desktop.h);

    SdlWindowSystem sdl;
    windowSystem = &sdl;
    shell.project = setProjection;
    Scene* const before = scene;
    scene = &drawing;
    pauses.measureOn(sdlCounter);
    const int exitCode = runGame(host);
    pauses.measureOn(nullptr);
    scene = before;
    windowSystem = nullptr;
    shell.project = nullptr;
    sdl.closePads();
    SDL_Quit();
    return exitCode;
}
