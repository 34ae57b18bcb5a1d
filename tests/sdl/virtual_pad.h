#pragma once

#include <SDL.h>
#include <string.h>

/* A pad plugged in through SDL's virtual joysticks, which SDL maps as a game
 * controller with its buttons and axes in SDL's own order: for the tests, the
 * end-to-end preload and the frame benchmark. Returns the device index, or -1. */
static inline int attachVirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.axis_mask = (1u << desc.naxes) - 1;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}
