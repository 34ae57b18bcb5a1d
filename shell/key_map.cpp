#include "sdl_window_system.h"
#include "world/keys.h"

namespace {

struct KeyRow {
    SDL_Keycode sdl;
    int virtualKey;
};

// The keys the game and the shell know, by what they type (so W is W on any layout).
constexpr KeyRow keyTable[] = {
    {SDLK_UP, vkUp},         {SDLK_DOWN, vkDown},     {SDLK_LEFT, vkLeft},   {SDLK_RIGHT, vkRight},
    {SDLK_w, vkW},           {SDLK_a, vkA},           {SDLK_s, vkS},         {SDLK_d, vkD},
    {SDLK_LCTRL, vkControl}, {SDLK_RCTRL, vkControl}, {SDLK_SPACE, vkSpace}, {SDLK_ESCAPE, vkEscape},
    {SDLK_F1, vkF1},
};

}  // namespace

int virtualKeyOf(SDL_Keycode key) {
    for (const KeyRow& row : keyTable)
        if (row.sdl == key) return row.virtualKey;
    return -1;
}
