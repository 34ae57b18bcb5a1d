// kwshooter in a browser tab: the same window code and loop as on the desktop,
// on the browser layer (emscripten's HTML5 and WebGL calls, and the page). The
// browser runs one pass of the loop on each animation frame (web_runs.cpp);
// the page starts a game, or a replay to watch.
#include "shell/game_window.h"
#include "web_keyboard.h"
#include "web_page.h"
#include "web_runs.h"

int main() {
    installPage(lockedKeyCodes());
    installKeyboard();
    // A page opened with a run's link plays that run, not a game.
    if (pageOpensRun()) return 0;
    return startGameRun() ? 0 : 1;
}
