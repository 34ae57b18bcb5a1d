#pragma once

#include <SDL.h>

#include <cstdint>

#include "world/live_input.h"

// The keyboard and the counter as SDL sees them: the live input of every
// program that runs the game on SDL, and the virtual-key codes of SDL's key
// events.

// The game's virtual-key code of an SDL key, or -1.
int virtualKeyOf(SDL_Keycode key);

// Is the game key with this virtual-key code held in this keyboard state (an
// array indexed by scancode, as SDL_GetKeyboardState gives it)?
bool sdlKeyHeld(const Uint8* keyboardState, int virtualKey);
// The same for SDL's keyboard state now.
bool sdlKeyHeld(int virtualKey);
// Every game key held in this keyboard state.
VirtualKeys sdlKeysHeld(const Uint8* keyboardState);

// SDL's performance counter as it runs, pauses and all.
std::int64_t sdlCounter();

// The live input on SDL: its performance counter less the pauses that the
// shell's account kept on it (shell/pause_account.h; none unless a program
// measures them on sdlCounter, as runGameOnSdl does), and the keys held on
// the keyboard now and on the pads as the layer read them last.
class SdlLiveInput : public LiveInput {
public:
    std::int64_t counterFrequency() override;
    std::int64_t counter() override;
    VirtualKeys keysHeld() override;
};
