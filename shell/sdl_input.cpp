/*
 * Tells from SDL's scancode-indexed keyboard state whether a game key is down, and passes on SDL's
 * performance counter and its rate.
 */
#include "sdl_input.h"

#include "world/keys.h"

namespace {

// A layout on which no key types the letter gives SDL_SCANCODE_UNKNOWN, which reads as not held.
bool scancodeHeld(const Uint8* state, SDL_Scancode code) { return code != SDL_SCANCODE_UNKNOWN && state[code]; }

}  // namespace

bool sdlKeyHeld(const Uint8* state, int virtualKey) {
    switch (virtualKey) {
    case vkControl:
        return state[SDL_SCANCODE_LCTRL] || state[SDL_SCANCODE_RCTRL];
    case vkSpace:
        return state[SDL_SCANCODE_SPACE];
    case vkLeft:
        return state[SDL_SCANCODE_LEFT];
    case vkUp:
        return state[SDL_SCANCODE_UP];
    case vkRight:
        return state[SDL_SCANCODE_RIGHT];
    case vkDown:
        return state[SDL_SCANCODE_DOWN];
    case vkW:  // the keys that type these letters, wherever the layout puts them
        return scancodeHeld(state, SDL_GetScancodeFromKey(SDLK_w));
    case vkA:
        return scancodeHeld(state, SDL_GetScancodeFromKey(SDLK_a));
    case vkS:
        return scancodeHeld(state, SDL_GetScancodeFromKey(SDLK_s));
    case vkD:
        return scancodeHeld(state, SDL_GetScancodeFromKey(SDLK_d));
    default:
        return false;
    }
}

// SDL updates this array as it pumps events, so the answer is as old as the last pump.
bool sdlKeyHeld(int virtualKey) { return sdlKeyHeld(SDL_GetKeyboardState(nullptr), virtualKey); }

bool sdlCounterFrequency(std::int64_t& ticksPerSecond) {
    ticksPerSecond = std::int64_t(SDL_GetPerformanceFrequency());
    // A rate of zero returns false, with ticksPerSecond already overwritten.
    return ticksPerSecond > 0;
}

std::int64_t sdlCounter() { return std::int64_t(SDL_GetPerformanceCounter()); }
