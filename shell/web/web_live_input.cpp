#include "web_live_input.h"

#include <emscripten.h>

#include "shell/gamepad.h"
#include "web_keyboard.h"
#include "web_page.h"
#include "world/keys.h"

std::int64_t WebLiveInput::counter() {
    // Milliseconds, to the page clock's resolution.
    return std::int64_t((emscripten_get_now() - pageHeldSeconds() * 1000.0) * 1e6);
}

VirtualKeys WebLiveInput::keysHeld() { return keyboardKeysHeld() | gamepads.held(); }

// What the world would see held now, one bit a key (up, down, left, right,
// Space, Ctrl): for the page's tests, which drive the keys from outside.
extern "C" EMSCRIPTEN_KEEPALIVE int kwHeldGameKeys() {
    const int keys[] = {vkUp, vkDown, vkLeft, vkRight, vkSpace, vkControl};
    WebLiveInput live;
    const VirtualKeys held = live.keysHeld();
    int mask = 0;
    for (int i = 0; i < 6; ++i)
        if (held[std::size_t(keys[i])]) mask |= 1 << i;
    return mask;
}
