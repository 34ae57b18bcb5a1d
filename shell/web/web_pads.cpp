#include "web_pads.h"

#include "web_page.h"

namespace {

// The Gamepad API's standard layout, button by button, in the game's pad
// layout; the triggers (6 and 7) are read for their travel instead.
constexpr PadButton standardButtons[standardPadButtons] = {
    padSouth,         // 0
    padEast,          // 1
    padWest,          // 2
    padNorth,         // 3
    padLeftShoulder,  // 4
    padRightShoulder, // 5
    padButtonCount,   // 6 the left trigger
    padButtonCount,   // 7 the right trigger
    padBack,          // 8
    padStart,         // 9
    padLeftStick,     // 10
    padRightStick,    // 11
    padUp,            // 12
    padDown,          // 13
    padLeft,          // 14
    padRight,         // 15
    padGuide,         // 16
};
constexpr int leftTriggerButton = 6, rightTriggerButton = 7;

// The numbers of one pad as the page gives them (web_page.h).
PadState standardPad(const float* values) {
    PadState pad;
    for (int b = 0; b < standardPadButtons; ++b)
        if (standardButtons[b] != padButtonCount) pad.buttons[standardButtons[b]] = values[2 * b] != 0;
    pad.leftTrigger = values[2 * leftTriggerButton + 1];
    pad.rightTrigger = values[2 * rightTriggerButton + 1];
    const float* axes = values + 2 * standardPadButtons;
    pad.stickX = axes[0];
    pad.stickY = axes[1];
    return pad;
}

}  // namespace

void readWebPads(std::vector<PadState>& pads) {
    pads.clear();
    constexpr int most = 8;  // pads at once; browsers offer four
    float values[most * padPageValues];
    const int n = readPagePads(values, most * padPageValues);
    for (int at = 0; at + padPageValues <= n; at += padPageValues) pads.push_back(standardPad(values + at));

    // The touch controls: a pad for each finger on the touch pad (or one
    // without a stick), Jump and Fire held on the first.
    constexpr int fingers = 10;
    float touch[2 + 2 * fingers];
    const int t = readPageTouch(touch, 2 + 2 * fingers);
    if (t < 2) return;
    PadState held;
    held.buttons[padSouth] = touch[0] != 0;
    held.buttons[padWest] = touch[1] != 0;
    bool any = held.buttons[padSouth] || held.buttons[padWest];
    for (int at = 2; at + 2 <= t; at += 2) {
        PadState finger = held;
        finger.stickX = touch[at];
        finger.stickY = touch[at + 1];
        pads.push_back(finger);
        any = false;  // the buttons are on this one
    }
    if (any) pads.push_back(held);
}
