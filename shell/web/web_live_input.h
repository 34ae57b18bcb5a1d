#pragma once

#include "shell/sdl/sdl_input.h"

// The live input in a browser: SDL's keyboard and the page's pads (its touch
// controls among them, web_pads.h); SDL's counter, stopped
// while the page holds the game (web_page.h), so that the frame after a pause
// is not one long step. A replay being watched keeps its pace on it too.
class WebLiveInput : public SdlLiveInput {
public:
    std::int64_t counter() override;
};
