#pragma once

#include <SDL.h>

#include <cstdint>

// The keyboard and the counter as SDL sees them: the answers to the world's
// platform questions for every program that runs the game on SDL, and the
// virtual-key codes of SDL's key events.

// The game's virtual-key code of an SDL key, or -1.
int virtualKeyOf(SDL_Keycode key);

// Is the game key with this virtual-key code held in this keyboard state (an
// array indexed by scancode, as SDL_GetKeyboardState gives it)?
bool sdlKeyHeld(const Uint8* keyboardState, int virtualKey);
// The same for SDL's keyboard state now.
bool sdlKeyHeld(int virtualKey);
// The game's answer: held on the keyboard now, or on a pad as last read.
bool gameKeyHeld(int virtualKey);

bool sdlCounterFrequency(std::int64_t& ticksPerSecond);
std::int64_t sdlCounter();
