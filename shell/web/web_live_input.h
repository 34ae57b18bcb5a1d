#pragma once

#include "world/live_input.h"

// The live input in a browser: the keyboard (web_keyboard.h) and the page's
// pads, its touch controls among them (web_pads.h), as the layer read them
// last; the page's clock (performance.now) in nanoseconds, stopped while the
// page holds the game (web_page.h), so that the frame after a pause is not
// one long step. A replay being watched keeps its pace on it too.
class WebLiveInput : public LiveInput {
public:
    std::int64_t counterFrequency() override { return 1000000000; }
    std::int64_t counter() override;
    VirtualKeys keysHeld() override;
};
