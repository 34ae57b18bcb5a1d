// The game's platform questions in a browser: SDL's keyboard and pads, with
// the keys that the page's touch controls hold besides; SDL's counter, stopped
// while the page holds the game (web_page.h), so that the frame after a pause
// is not one long step. While the page plays a replay, the replay's answers.
#include <emscripten.h>

#include "replay/scripted_platform.h"
#include "shell/sdl/sdl_input.h"
#include "web_page.h"
#include "web_runs.h"
#include "world/keys.h"
#include "world/platform.h"

bool answersFromScript = false;

std::int64_t gameClock() {
    std::int64_t ticksPerSecond = 0;
    sdlCounterFrequency(ticksPerSecond);
    return sdlCounter() - std::int64_t(pageHeldSeconds() * double(ticksPerSecond));
}

bool keyHeld(int virtualKey) {
    if (answersFromScript) return scriptedKeyHeld(virtualKey);
    return gameKeyHeld(virtualKey) || pageKeyHeld(virtualKey);
}

bool queryCounterFrequency(std::int64_t& ticksPerSecond) {
    return answersFromScript ? scriptedCounterFrequency(ticksPerSecond) : sdlCounterFrequency(ticksPerSecond);
}

std::int64_t queryCounter() { return answersFromScript ? scriptedCounter() : gameClock(); }

// What the world would see held now, one bit a key (up, down, left, right,
// Space, Ctrl): for the page's tests, which drive the keys from outside.
extern "C" EMSCRIPTEN_KEEPALIVE int kwHeldGameKeys() {
    const int keys[] = {vkUp, vkDown, vkLeft, vkRight, vkSpace, vkControl};
    int mask = 0;
    for (int i = 0; i < 6; ++i)
        if (keyHeld(keys[i])) mask |= 1 << i;
    return mask;
}
