// kwshooter in a browser tab: the same window code and loop as on the desktop,
// over SDL2's emscripten layer. The browser runs one pass of the loop on each
// animation frame.
#include <emscripten.h>

#include <cstdio>

#include "render/render.h"
#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "web_page.h"
#include "web_window_system.h"
#include "world/scene.h"

namespace {

WebWindowSystem web;
GLScene glScene;

void pass() {
    if (runLoopPass()) return;
    emscripten_cancel_main_loop();
    showGameEnded(loopExitCode);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        showPageMessage("ERROR", ("Cannot start the video system: " + sdlError()).c_str());
        showGameEnded(1);
        return 1;
    }
    // With text input on, SDL lets the keys that type (W A S D, Space, Escape)
    // through to the page as well.
    SDL_StopTextInput();
    installPage();

    int width = 0, height = 0;
    pageSize(width, height);
    setWindowSizeFromDesktop(width, height);
    windowSystem = &web;
    scene = &glScene;
    if (!startGame()) {  // its message is on the page already
        showGameEnded(loopExitCode);
        return loopExitCode;
    }
    emscripten_set_main_loop(pass, 0, false);
    return 0;
}
