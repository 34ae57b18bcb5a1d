/* Preloaded into the game by a test: a steady clock. SDL's counter moves on by
 * exactly 1/60 s at each buffer swap (once a pass of the game's loop) instead of
 * with the real time, so that the world steps 1/60 s a frame however slowly a
 * loaded machine runs the game. (The world's rules hold for any frame time, but
 * a long one changes what happens: a landing player can fall through the floor,
 * a critter can pass through a wall of bullets.)
 *
 * Like a 60 Hz display, a swap waits until 1/60 s of real time has passed since
 * the one before, so the world never runs ahead of the real time: a test that
 * takes screenshots has at least as long as a player would.
 *
 * When STEADY_CLOCK_FRAMES names a file, the test holds the world with it: the
 * counter moves on at no more swaps than the number the file holds (its first
 * line, read at each swap), and the frames after that take no time. The world
 * then stands still, drawn and reading its keys, until the test writes a larger
 * number. No file, or no number in it, holds the world at the start. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static Uint64 now;
static long long moves;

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

/* may_move: whether the test's file lets the clock move on once more. */
static int may_move(void) {
    const char* path = getenv("STEADY_CLOCK_FRAMES");
    if (!path || !*path) return 1;
    FILE* file = fopen(path, "r");
    long long allowed = 0;
    if (file) {
        if (fscanf(file, "%lld", &allowed) != 1) allowed = 0;
        fclose(file);
    }
    return moves < allowed;
}

/* wait_for_display: sleeps until 1/60 s of real time has passed since the
 * last swap. */
static void wait_for_display(void) {
    static struct timespec last;
    struct timespec due = last;
    due.tv_nsec += 1000000000L / 60;
    if (due.tv_nsec >= 1000000000L) {
        due.tv_nsec -= 1000000000L;
        ++due.tv_sec;
    }
    if (last.tv_sec != 0) clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
    clock_gettime(CLOCK_MONOTONIC, &last);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*);
    if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    SDL_GetPerformanceCounter();
    if (may_move()) {
        now += frequency() / 60;
        ++moves;
    }
    real(window);
    wait_for_display();
}
