#include "sdl_gamepads.h"

#include <algorithm>

namespace {

// SDL's buttons for PadState's.
constexpr SDL_GameControllerButton buttonOf[padButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,             // padSouth
    SDL_CONTROLLER_BUTTON_B,             // padEast
    SDL_CONTROLLER_BUTTON_X,             // padWest
    SDL_CONTROLLER_BUTTON_Y,             // padNorth
    SDL_CONTROLLER_BUTTON_BACK,          // padBack
    SDL_CONTROLLER_BUTTON_GUIDE,         // padGuide
    SDL_CONTROLLER_BUTTON_START,         // padStart
    SDL_CONTROLLER_BUTTON_LEFTSTICK,     // padLeftStick
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    // padRightStick
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  // padLeftShoulder
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, // padRightShoulder
    SDL_CONTROLLER_BUTTON_DPAD_UP,       // padUp
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,     // padDown
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,     // padLeft
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    // padRight
};

// An axis reading (-32768 to 32767; triggers 0 to 32767) as -1 to 1.
float unit(Sint16 value) { return std::max(-1.0f, float(value) / 32767.0f); }

}  // namespace

void SdlGamepads::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);  // a device index
        if (!pad) return;
        // SDL reports the pads that are there at start as added too; one may come twice.
        if (std::find(open_.begin(), open_.end(), pad) == open_.end())
            open_.push_back(pad);
        else
            SDL_GameControllerClose(pad);  // opening again took a second reference
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);  // an instance id
        const auto at = std::find(open_.begin(), open_.end(), pad);
        if (pad && at != open_.end()) {
            open_.erase(at);
            SDL_GameControllerClose(pad);
        }
    }
}

void SdlGamepads::read(std::vector<PadState>& pads) const {
    pads.clear();
    for (SDL_GameController* c : open_) {
        PadState p;
        for (int b = 0; b < padButtonCount; ++b) p.buttons[b] = SDL_GameControllerGetButton(c, buttonOf[b]) != 0;
        p.stickX = unit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        p.stickY = unit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        p.leftTrigger = unit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        p.rightTrigger = unit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        pads.push_back(p);
    }
}

void SdlGamepads::closeAll() {
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    open_.clear();
}
