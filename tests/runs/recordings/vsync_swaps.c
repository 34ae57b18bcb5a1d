/* Preloaded into kwplay by record_desktop.py: a display's vertical sync where
 * the X server has none (Xvfb). Each buffer swap returns at the next 1/60 s
 * boundary of the real clock, as a swap with vsync returns at the next
 * vertical blank; SDL's counter is left alone, so the recording holds the
 * frame times the game really measured. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <time.h>

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*);
    if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    const long long period = 1000000000LL / 60;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const long long now = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    const long long next = (now / period + 1) * period;
    t.tv_sec = next / 1000000000LL;
    t.tv_nsec = next % 1000000000LL;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
}
