#pragma once

#include <windows.h>
#include <xinput.h>

#include <vector>

#include "shell/gamepad.h"

// Gamepads on Windows: XInput, loaded at run time from the newest xinput DLL
// that the system has (none: the game plays by keyboard alone), so that the
// program imports nothing that a Windows might lack.

// XInput's state query, as the layer calls it: null until loaded, and when no
// DLL could be loaded. Tests put a scripted pad here.
using XInputGetStateFunction = DWORD(WINAPI*)(DWORD userIndex, XINPUT_STATE* state);
extern XInputGetStateFunction xinputGetState;

// Loads XInput once, from the system folder only; later calls do nothing. A
// query already in place (a test's) is kept. True when there is one.
bool loadXInput();

// A pad's state in XInput's terms, in the layout of every layer's pads.
PadState padStateOf(const XINPUT_GAMEPAD& gamepad);

// The pads connected now, from XInput's four slots. A slot found empty is asked
// again only every `emptySlotPeriod` reads: XInput is slow to say that nothing is
// there, and a pad plugged in is still taken within about a second.
void readXInputPads(std::vector<PadState>& pads);
constexpr int emptySlotPeriod = 60;
// Forgets which slots had pads, so that the next read asks all four (tests).
void forgetXInputPads();
