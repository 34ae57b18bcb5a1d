/* Preloaded into the game by a test: a steady clock. SDL's counter moves on by
 * exactly 1/60 s at each buffer swap (once a pass of the game's loop) instead of
 * with the real time, so that the world steps 1/60 s a frame however slowly a
 * loaded machine runs the game. (The world's rules hold for any frame time, but
 * a long one changes what happens: a landing player can fall through the floor,
 * a critter can pass through a wall of bullets.) */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>

static Uint64 now;

static Uint64 frequency(void) {
    static Uint64 (*real)(void);
    if (!real) real = (Uint64(*)(void))dlsym(RTLD_NEXT, "SDL_GetPerformanceFrequency");
    return real();
}

Uint64 SDL_GetPerformanceCounter(void) {
    if (now == 0) {
        Uint64 (*real)(void) = (Uint64(*)(void))dlsym(RTLD_NEXT, "SDL_GetPerformanceCounter");
        now = real();
    }
    return now;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*);
    if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    SDL_GetPerformanceCounter();
    now += frequency() / 60;
    real(window);
}
