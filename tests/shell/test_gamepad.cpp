// The gamepad table: which virtual keys a pad's state holds, and how the shell
// keys come to the loop as key events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/gamepad.h"
#include "world/keys.h"

namespace {

std::string names(const VirtualKeys& keys) {
    struct Name { int key; const char* name; };
    static const Name table[] = {{vkUp, "up"},      {vkDown, "down"},     {vkLeft, "left"},   {vkRight, "right"},
                                 {vkSpace, "space"}, {vkControl, "ctrl"}, {vkEscape, "esc"}, {vkF1, "f1"}};
    std::string out;
    VirtualKeys rest = keys;
    for (const Name& n : table)
        if (keys[std::size_t(n.key)]) {
            out += out.empty() ? "" : " ";
            out += n.name;
            rest.reset(std::size_t(n.key));
        }
    if (rest.any()) out += " (and others)";
    return out;
}

PadState pressing(std::initializer_list<PadButton> buttons) {
    PadState pad;
    for (PadButton b : buttons) pad.buttons[b] = true;
    return pad;
}

PadState stick(float x, float y) {
    PadState pad;
    pad.stickX = x;
    pad.stickY = y;
    return pad;
}

bool noKeyboard(int) { return false; }
bool keyboardHoldsEscape(int key) { return key == vkEscape; }

}  // namespace

TEST(Gamepad, EachButtonHoldsItsKeyAndTheShellKeysNeedTwo) {
    struct Case { std::initializer_list<PadButton> buttons; const char* keys; };
    const Case cases[] = {
        {{padUp}, "up"},       {{padDown}, "down"},          {{padLeft}, "left"},           {{padRight}, "right"},
        {{padSouth}, "space"}, {{padWest}, "ctrl"},          {{padRightShoulder}, "ctrl"},
        {{padEast}, ""},       {{padNorth}, ""},             {{padLeftShoulder}, ""},      {{padLeftStick}, ""},
        {{padRightStick}, ""}, {{padGuide}, ""},
        // Neither of the chords' buttons does anything alone.
        {{padBack}, ""},       {{padStart}, ""},
        {{padBack, padStart}, "esc"},
        {{padBack, padNorth}, "f1"},
        {{padStart, padNorth}, ""},
        {{padBack, padStart, padNorth}, "esc f1"},
        {{padRight, padUp, padSouth, padWest}, "up right space ctrl"},
        {{padLeft, padRight}, "left right"},  // as on the keyboard: the world decides
    };
    for (const Case& c : cases) {
        const PadState pad = pressing(c.buttons);
        EXPECT_EQ(names(padKeys(pad)), c.keys);
    }
}

TEST(Gamepad, TheRightTriggerFiresPastHalfWay) {
    struct Case { float left, right; const char* keys; };
    const Case cases[] = {{0, 0, ""}, {0, 0.5f, ""}, {0, 0.51f, "ctrl"}, {0, 1, "ctrl"}, {1, 0, ""}, {0, NAN, ""}};
    for (const Case& c : cases) {
        PadState pad;
        pad.leftTrigger = c.left;
        pad.rightTrigger = c.right;
        EXPECT_EQ(names(padKeys(pad)), c.keys) << c.left << " " << c.right;
    }
}

// Eight sectors of 45 degrees around the stick, beyond a dead zone of a quarter
// of its travel; y grows downward.
TEST(Gamepad, TheStickHoldsTheKeysOfItsSector) {
    const float d = std::sqrt(0.5f);
    struct Case { float x, y; const char* keys; };
    const Case cases[] = {
        {0, 0, ""},                 {0.2f, 0.1f, ""},            {-0.17f, -0.17f, ""},  // resting, and drift
        {0.25f, 0, "right"},        {0.249f, 0, ""},                                    // the dead zone's edge
        {1, 0, "right"},            {-1, 0, "left"},             {0, -1, "up"},           {0, 1, "down"},
        {d, -d, "up right"},        {-d, -d, "up left"},         {d, d, "down right"},    {-d, d, "down left"},
        // 20 degrees off an axis is still that axis; 25 degrees is the diagonal.
        {0.94f, -0.342f, "right"},  {0.906f, -0.423f, "up right"},
        {-0.342f, 0.94f, "down"},   {-0.423f, 0.906f, "down left"},
        {NAN, 0, ""},               {0, NAN, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(names(padKeys(stick(c.x, c.y))), c.keys) << c.x << ", " << c.y;
}

TEST(Gamepad, PadsTogetherHoldWhatAnyOfThemHolds) {
    Gamepads pads;
    const PadState two[] = {pressing({padRight}), stick(0, -1)};
    pads.update(two, noKeyboard);
    EXPECT_EQ(pads.attached(), 2u);
    EXPECT_TRUE(pads.holds(vkRight));
    EXPECT_TRUE(pads.holds(vkUp));
    EXPECT_FALSE(pads.holds(vkLeft));
    WindowEvent e;
    EXPECT_FALSE(pads.nextEvent(e)) << "game keys come through keyHeld, not as events";

    // Pulled out while holding a direction: nothing is held any more.
    pads.update({}, noKeyboard);
    EXPECT_EQ(pads.attached(), 0u);
    EXPECT_FALSE(pads.holds(vkRight) || pads.holds(vkUp));
    EXPECT_FALSE(pads.holds(-1) || pads.holds(256));
}

// Escape and F1 come as key events when their chord goes down and up, and a key
// that the keyboard also holds is up only once neither holds it.
TEST(Gamepad, ShellKeysComeAsEventsAndAreOneKeyWithTheKeyboards) {
    struct Step {
        std::vector<PadState> pads;
        bool (*keyboard)(int);
        std::vector<std::string> events;
    };
    const PadState quit = pressing({padBack, padStart}), full = pressing({padBack, padNorth}), none;
    const std::vector<Step> steps = {
        {{none}, noKeyboard, {}},
        {{quit}, noKeyboard, {"down 27"}},
        {{quit}, noKeyboard, {}},                     // still held: no repeat
        {{none}, noKeyboard, {"up 27"}},
        {{full, quit}, noKeyboard, {"down 27", "down 112"}},
        {{}, noKeyboard, {"up 27", "up 112"}},        // pulled out while held
        {{quit}, keyboardHoldsEscape, {"down 27"}},
        {{none}, keyboardHoldsEscape, {}},            // the keyboard still holds it
    };
    Gamepads pads;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        pads.update(steps[i].pads, steps[i].keyboard);
        std::vector<std::string> events;
        WindowEvent e;
        while (pads.nextEvent(e))
            events.push_back(std::string(e.kind == WindowEvent::keyDown ? "down " : "up ") + std::to_string(e.key));
        EXPECT_EQ(events, steps[i].events) << "step " << i;
    }

    // The keyboard's key-up while a pad holds the key is no up; once the pad lets
    // go, the keyboard's is.
    pads.update(std::vector<PadState>{quit}, noKeyboard);
    WindowEvent up{WindowEvent::keyUp, vkEscape};
    pads.filterKeyboardEvent(up);
    EXPECT_EQ(up.kind, WindowEvent::other);
    WindowEvent otherKey{WindowEvent::keyUp, vkLeft};
    pads.filterKeyboardEvent(otherKey);
    EXPECT_EQ(otherKey.kind, WindowEvent::keyUp);
    pads.update({}, keyboardHoldsEscape);
    up = WindowEvent{WindowEvent::keyUp, vkEscape};
    pads.filterKeyboardEvent(up);
    EXPECT_EQ(up.kind, WindowEvent::keyUp);
}
