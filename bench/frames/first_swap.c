/* Preloaded into a program to time its start-up: at the first presented frame
 * it prints the milliseconds since KW_START_NS (CLOCK_REALTIME nanoseconds, set
 * just before the exec) and ends the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void SDL_GL_SwapWindow(void* window) {
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* start = getenv("KW_START_NS");
    const double ms = ((double)now.tv_sec * 1e9 + (double)now.tv_nsec - (start ? atof(start) : 0)) / 1e6;
    fprintf(stderr, "first-frame-ms %.2f\n", ms);
    _exit(0);
}
