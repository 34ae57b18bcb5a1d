// kwshooter in a browser tab: the same window code and loop as on the desktop,
// over SDL2's emscripten layer. The browser runs one pass of the loop on each
// animation frame (web_runs.cpp); the page starts a game, or a replay to watch.
#include <emscripten.h>

#include "shell/game_window.h"
#include "web_page.h"
#include "web_runs.h"
#include "web_window_system.h"

namespace {

WebWindowSystem web;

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
    windowSystem = &web;
    // A page opened with a run's link plays that run, not a game.
    if (pageOpensRun()) return 0;
    return startGameRun() ? 0 : 1;
}
