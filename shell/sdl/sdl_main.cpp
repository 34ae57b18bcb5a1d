// kwshooter: the game in an SDL2 window.
#include "render/render.h"
#include "sdl_game.h"

int main(int, char**) {
    GLScene glScene;
    return runGameOnSdl(glScene, "kwshooter");
}
