#pragma once

#include "shell/window_system.h"
#include "world/input_record.h"

// The keyboard in a browser, by the keys' places (KeyboardEvent.code): the
// game's keys are where they are on a US keyboard, whatever the layout types
// there. Key events wait in a queue for the window system's pollEvent; the
// held keys are the world's.

// Listens to the page's key events and to the page losing the keyboard (a
// blur lets go of every key held, each with its key-up).
void installKeyboard();
// The next key event waiting, if any.
bool nextKeyEvent(WindowEvent& event);
// Drops the key events waiting (the held keys stay held).
void dropKeyEvents();
// The game keys held now.
VirtualKeys keyboardKeysHeld();
bool keyboardHolds(int virtualKey);
// The places of the keys the game reads, space-separated, for the page's
// keyboard lock in fullscreen. Escape is not among them: in fullscreen it
// stays the browser's way out.
const char* lockedKeyCodes();
