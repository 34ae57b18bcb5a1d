// kwshooter: the game in an SDL2 window.
#include "render/render.h"
#include "sdl_game.h"
#include "sdl_input.h"
#include "shell/live_play.h"

int main(int, char**) {
    GLScene glScene;
    SdlLiveInput live;
    LivePlay play(live);
    return runGameOnSdl(play, glScene, "kwshooter");
}
