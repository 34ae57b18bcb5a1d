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

// How the layer loads a DLL: LoadLibraryExW, or a test's stand-in that fails
// as an older Windows does.
using LoadLibraryExFunction = HMODULE(WINAPI*)(LPCWSTR name, HANDLE reserved, DWORD flags);
extern LoadLibraryExFunction loadLibraryEx;

// A DLL of the system's, by NAME, from the system folder only: searched there
// alone where Windows knows LOAD_LIBRARY_SEARCH_SYSTEM32, else (Windows 7
// without KB2533623) by its full path in that folder. Null when it is not there.
HMODULE loadSystemDll(const wchar_t* name);

// Loads XInput once, from the system folder only; later calls do nothing. A
// query already in place (a test's) is kept. True when there is one.
bool loadXInput();
// Forgets what loadXInput found, so that the next call loads again (tests).
void forgetXInput();

// A pad's state in XInput's terms, in the layout of every layer's pads.
PadState padStateOf(const XINPUT_GAMEPAD& gamepad);

// The pads connected now, from XInput's four slots. A slot found empty is asked
// again only every `emptySlotPeriod` reads: XInput is slow to say that nothing is
// there, and a pad plugged in is still taken within about a second.
void readXInputPads(std::vector<PadState>& pads);
constexpr int emptySlotPeriod = 60;
// Forgets which slots had pads, so that the next read asks all four (tests).
void forgetXInputPads();
