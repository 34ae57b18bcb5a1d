#include "web_live_input.h"

#include <emscripten.h>

#include <cstdint>

#include "shell/gamepad.h"
#include "web_keyboard.h"
#include "web_page.h"
#include "world/keys.h"
#include "shell/shell_state.h"

std::int64_t WebLiveInput::counter() {
    // Milliseconds, to the page clock's resolution (0.1 ms in most browsers),
    // less the time the page held the game. Two readings can come out equal
    // (a frame right after a hold, 0.6 % of such frames): the counter still
    // moves on by a tick, so that no frame lasts no time, which the archive's
    // main board refuses.
    static std::int64_t last = INT64_MIN;
    const auto now = std::int64_t((emscripten_get_now() - pageHeldSeconds() * 1000.0) * 1e6);
    last = now > last ? now : last + 1;
    return last;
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
