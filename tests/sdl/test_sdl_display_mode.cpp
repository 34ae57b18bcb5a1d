// F1's display switch on SDL: which of the display's modes it picks for the
// size asked for, and what counts as a switch. A scripted display stands in for
// SDL's mode functions as the layer calls them; every other call is SDL's own,
// on a real SDL under a private Xvfb.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/sdl/sdl_window_system.h"

namespace {

SDL_DisplayMode mode(int w, int h, Uint32 format = SDL_PIXELFORMAT_RGB888) {
    SDL_DisplayMode m{};
    m.format = format;
    m.w = w;
    m.h = h;
    m.refresh_rate = 60;
    return m;
}

// The display the layer sees while `active`: the modes it lists, whether it
// takes a switch, and the mode it reports in force afterwards.
struct ScriptedDisplay {
    bool active = false;
    std::vector<SDL_DisplayMode> modes;
    bool refuses = false;
    std::optional<SDL_DisplayMode> landsOn;  // none: on the mode asked for
    std::vector<SDL_DisplayMode> asked;      // every switch the layer asked for
};
ScriptedDisplay display;

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The layer's calls land here first (this program defines them); SDL's own
// calls inside the library do not.
extern "C" {

int SDL_GetNumDisplayModes(int index) {
    if (!display.active) return real<int (*)(int)>("SDL_GetNumDisplayModes")(index);
    return index == 0 ? int(display.modes.size()) : 0;
}

int SDL_GetDisplayMode(int index, int modeIndex, SDL_DisplayMode* out) {
    if (!display.active)
        return real<int (*)(int, int, SDL_DisplayMode*)>("SDL_GetDisplayMode")(index, modeIndex, out);
    if (index != 0 || modeIndex < 0 || modeIndex >= int(display.modes.size())) return -1;
    *out = display.modes[std::size_t(modeIndex)];
    return 0;
}

int SDL_SetWindowDisplayMode(SDL_Window* window, const SDL_DisplayMode* m) {
    if (!display.active)
        return real<int (*)(SDL_Window*, const SDL_DisplayMode*)>("SDL_SetWindowDisplayMode")(window, m);
    display.asked.push_back(*m);
    return display.refuses ? -1 : 0;
}

int SDL_GetCurrentDisplayMode(int index, SDL_DisplayMode* out) {
    if (!display.active) return real<int (*)(int, SDL_DisplayMode*)>("SDL_GetCurrentDisplayMode")(index, out);
    if (display.refuses || display.asked.empty()) *out = mode(1920, 1080);
    else *out = display.landsOn ? *display.landsOn : display.asked.back();
    return 0;
}

}  // extern "C"

TEST(SdlDisplayMode, OnlyAModeOfTheWholeSizeIsTakenAndOnlyItsArrivalCounts) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << sdlError();
    const Uint32 rgb565 = SDL_PIXELFORMAT_RGB565, rgb888 = SDL_PIXELFORMAT_RGB888;
    struct Case {
        const char* what;
        std::vector<SDL_DisplayMode> modes;
        bool refuses;
        std::optional<SDL_DisplayMode> landsOn;
        bool switched;
        std::optional<SDL_DisplayMode> asked;  // none: no switch asked for at all
    };
    const Case cases[] = {
        {"modes of the same width or the same height only", {mode(1920, 1080), mode(1536, 1152), mode(1152, 864)},
         false, {}, false, {}},
        {"the size among others", {mode(1152, 864), mode(1536, 1152), mode(1536, 864), mode(1920, 1080)},
         false, {}, true, mode(1536, 864)},
        {"16 bits preferred", {mode(1536, 864, rgb888), mode(1536, 864, rgb565), mode(1536, 1152, rgb565)},
         false, {}, true, mode(1536, 864, rgb565)},
        {"a refused switch", {mode(1536, 864)}, true, {}, false, mode(1536, 864)},
        {"landed on another height", {mode(1536, 864)}, false, mode(1536, 1152), false, mode(1536, 864)},
        {"landed on another width", {mode(1536, 864)}, false, mode(1152, 864), false, mode(1536, 864)},
    };
    for (const Case& c : cases) {
        display = ScriptedDisplay{true, c.modes, c.refuses, c.landsOn, {}};
        SdlWindowSystem sdl;
        EXPECT_EQ(sdl.setDisplayMode(1536, 864, 16), c.switched) << c.what;
        sdl.restoreDisplayMode();
        display.active = false;
        ASSERT_EQ(display.asked.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(display.asked[0].w, c.asked->w) << c.what;
            EXPECT_EQ(display.asked[0].h, c.asked->h) << c.what;
            EXPECT_EQ(display.asked[0].format, c.asked->format) << c.what;
        }
    }
    SDL_Quit();
}
