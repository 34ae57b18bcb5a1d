// kwshooter: the game in an SDL2 window.
#include "render/render.h"
#include "sdl_game.h"
#include "sdl_input.h"
#include "shell/live_play.h"
#include "shell/world_lines.h"

int main(int, char**) {
    GLScene glScene;
    SdlLiveInput live;
    LivePlay play(live);
    // KWSHOOTER_WORLD_LINES=FILE: a line of the world after each frame, for the
    // end-to-end tests.
    const double frequency = double(live.counterFrequency());
    return runWithWorldLines(
        play, [frequency] { return double(sdlCounter()) / frequency; },
        [&glScene](GameHost& host) { return runGameOnSdl(host, glScene, "kwshooter"); }, "kwshooter");
}
