/* Preloaded into the game by a test: a gamepad plugged in through SDL's virtual
 * joysticks as soon as the game starts its game controllers, and driven by the
 * lines a test writes to the FIFO named by KW_VIRTUAL_PAD:
 *   button N 0|1    SDL's game-controller button N up or down
 *   axis N VALUE    SDL's game-controller axis N at VALUE (-32768 to 32767)
 *   unplug          the pad pulled out */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "virtual_pad.h"

static SDL_Joystick* pad;
static int padIndex = -1;

static void* listen(void* path) {
    for (;;) {
        FILE* f = fopen((const char*)path, "r"); /* waits for the test to write */
        if (!f) return NULL;
        char line[128];
        while (fgets(line, sizeof line, f)) {
            int n, value;
            if (!pad) continue;
            if (sscanf(line, "button %d %d", &n, &value) == 2) {
                SDL_JoystickSetVirtualButton(pad, n, (Uint8)value);
            } else if (sscanf(line, "axis %d %d", &n, &value) == 2) {
                SDL_JoystickSetVirtualAxis(pad, n, (Sint16)value);
            } else if (strncmp(line, "unplug", 6) == 0) {
                SDL_Joystick* gone = pad;
                pad = NULL;
                SDL_JoystickClose(gone);
                SDL_JoystickDetachVirtual(padIndex);
            }
        }
        fclose(f);
    }
}

int SDL_InitSubSystem(Uint32 flags) {
    int (*real)(Uint32) = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    const int status = real(flags);
    const char* path = getenv("KW_VIRTUAL_PAD");
    if (status != 0 || !(flags & SDL_INIT_GAMECONTROLLER) || padIndex >= 0 || !path) return status;
    padIndex = attachVirtualPad("Virtual test pad");
    if (padIndex >= 0) pad = SDL_JoystickOpen(padIndex);
    if (!pad) {
        fprintf(stderr, "virtual_pad: %s\n", SDL_GetError());
        return status;
    }
    pthread_t thread;
    if (pthread_create(&thread, NULL, listen, (void*)path) == 0) pthread_detach(thread);
    return status;
}
