#include "sdl_input.h"

#include "shell/gamepad.h"
#include "shell/pause_account.h"
#include "world/keys.h"
#include "shell/shell_state.h"

namespace {

// How a game key's held state is read from SDL's keyboard state.
enum class Held {
    atScancode,  // the key in that place: arrows, Ctrl and Space are where they are on every layout
    byLayout,    // the key that types the letter, wherever the layout puts it
    never,       // the shell's keys come only as events
};

struct KeyRow {
    SDL_Keycode key;  // what an event reports
    int virtualKey;
    Held held;
    SDL_Scancode scancode;  // for Held::atScancode
};

// The keys the game and the shell know, both ways: events by what the key types
// (so W is W on any layout), held state as the Held column says.
constexpr KeyRow keyTable[] = {
    {SDLK_UP,     vkUp,      Held::atScancode, SDL_SCANCODE_UP},
    {SDLK_DOWN,   vkDown,    Held::atScancode, SDL_SCANCODE_DOWN},
    {SDLK_LEFT,   vkLeft,    Held::atScancode, SDL_SCANCODE_LEFT},
    {SDLK_RIGHT,  vkRight,   Held::atScancode, SDL_SCANCODE_RIGHT},
    {SDLK_w,      vkW,       Held::byLayout,   SDL_SCANCODE_UNKNOWN},
    {SDLK_a,      vkA,       Held::byLayout,   SDL_SCANCODE_UNKNOWN},
    {SDLK_s,      vkS,       Held::byLayout,   SDL_SCANCODE_UNKNOWN},
    {SDLK_d,      vkD,       Held::byLayout,   SDL_SCANCODE_UNKNOWN},
    {SDLK_LCTRL,  vkControl, Held::atScancode, SDL_SCANCODE_LCTRL},
    {SDLK_RCTRL,  vkControl, Held::atScancode, SDL_SCANCODE_RCTRL},
    {SDLK_SPACE,  vkSpace,   Held::atScancode, SDL_SCANCODE_SPACE},
    {SDLK_ESCAPE, vkEscape,  Held::never,      SDL_SCANCODE_UNKNOWN},
    {SDLK_F1,     vkF1,      Held::never,      SDL_SCANCODE_UNKNOWN},
};

bool rowHeld(const Uint8* state, const KeyRow& row) {
    switch (row.held) {
    case Held::atScancode: return state[row.scancode] != 0;
    case Held::byLayout: {
        const SDL_Scancode code = SDL_GetScancodeFromKey(row.key);
        return code != SDL_SCANCODE_UNKNOWN && state[code] != 0;
    }
    case Held::never: return false;
    }
    return false;
}

}  // namespace

int virtualKeyOf(SDL_Keycode key) {
    for (const KeyRow& row : keyTable)
        if (row.key == key) return row.virtualKey;
    return -1;
}

bool sdlKeyHeld(const Uint8* state, int virtualKey) {
    for (const KeyRow& row : keyTable)
        if (row.virtualKey == virtualKey && rowHeld(state, row)) return true;
    return false;
}

bool sdlKeyHeld(int virtualKey) { return sdlKeyHeld(SDL_GetKeyboardState(nullptr), virtualKey); }

VirtualKeys sdlKeysHeld(const Uint8* state) {
    VirtualKeys held;
    for (const KeyRow& row : keyTable)
        if (rowHeld(state, row)) held.set(std::size_t(row.virtualKey));
    return held;
}

std::int64_t SdlLiveInput::counterFrequency() { return std::int64_t(SDL_GetPerformanceFrequency()); }
std::int64_t sdlCounter() { return std::int64_t(SDL_GetPerformanceCounter()); }
std::int64_t SdlLiveInput::counter() { return pauses.runningCounter(sdlCounter()); }
VirtualKeys SdlLiveInput::keysHeld() { return sdlKeysHeld(SDL_GetKeyboardState(nullptr)) | gamepads.held(); }
