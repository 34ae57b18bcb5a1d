#pragma once

#include <SDL.h>

#include <vector>

#include "shell/gamepad.h"

// SDL's game controllers (pads that SDL's mapping database knows, or that
// SDL_GAMECONTROLLERCONFIG maps), taken when plugged in and dropped when
// pulled out, as SDL's device events say.
class SdlGamepads {
public:
    SdlGamepads() = default;
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;
    ~SdlGamepads() { closeAll(); }

    // A device event: opens or closes the pad. Other events do nothing.
    void handle(const SDL_Event& event);
    // Every open pad's state now.
    void read(std::vector<PadState>& pads) const;
    // Before SDL itself is shut down.
    void closeAll();

private:
    std::vector<SDL_GameController*> open_;
};
