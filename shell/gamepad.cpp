#include "gamepad.h"

#include "world/keys.h"

namespace {

struct ButtonRow {
    PadButton button;
    int virtualKey;
};

// What each button holds: the D-pad walks and aims like the arrows, the south
// button jumps, the west button and the right shoulder fire.
constexpr ButtonRow buttonTable[] = {
    {padUp,            vkUp},
    {padDown,          vkDown},
    {padLeft,          vkLeft},
    {padRight,         vkRight},
    {padSouth,         vkSpace},
    {padWest,          vkControl},
    {padRightShoulder, vkControl},
};

struct ChordRow {
    PadButton first, second;
    int virtualKey;
};

// The shell's keys need two buttons held together, Back and another, so that no
// single press in the heat of play quits or switches the display.
constexpr ChordRow chordTable[] = {
    {padBack, padStart, vkEscape},  // quit
    {padBack, padNorth, vkF1},      // fullscreen
};

// The keys that the loop takes from events, not from keyHeld.
constexpr int shellKeys[] = {vkEscape, vkF1};

bool isShellKey(int virtualKey) {
    for (int key : shellKeys)
        if (key == virtualKey) return true;
    return false;
}

// The right trigger fires past half its travel.
constexpr float triggerFires = 0.5f;

// The stick: nothing within the dead zone (a resting stick drifts), and beyond
// it eight sectors of 45 degrees: a direction holds when the stick lies within
// 67.5 degrees of it, so a diagonal sector holds both of its keys.
constexpr float stickDeadZone = 0.25f;
constexpr float tan67_5 = 2.41421356f;

void stickKeys(float x, float y, VirtualKeys& keys) {
    if (!(x * x + y * y >= stickDeadZone * stickDeadZone)) return;  // also a NaN reading
    const float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    if (ay < tan67_5 * ax) keys.set(x > 0 ? vkRight : vkLeft);
    if (ax < tan67_5 * ay) keys.set(y > 0 ? vkDown : vkUp);
}

}  // namespace

VirtualKeys padKeys(const PadState& pad) {
    VirtualKeys keys;
    for (const ButtonRow& row : buttonTable)
        if (pad.buttons[row.button]) keys.set(std::size_t(row.virtualKey));
    for (const ChordRow& row : chordTable)
        if (pad.buttons[row.first] && pad.buttons[row.second]) keys.set(std::size_t(row.virtualKey));
    if (pad.rightTrigger > triggerFires) keys.set(vkControl);
    stickKeys(pad.stickX, pad.stickY, keys);
    return keys;
}

void Gamepads::update(std::span<const PadState> pads, bool (*keyboardHolds)(int virtualKey)) {
    VirtualKeys now;
    for (const PadState& pad : pads) now |= padKeys(pad);
    attached_ = pads.size();
    pendingCount_ = pendingNext_ = 0;
    for (int key : shellKeys) {
        const bool was = held_[std::size_t(key)], is = now[std::size_t(key)];
        if (is && !was) pending_[pendingCount_++] = WindowEvent{WindowEvent::keyDown, key};
        if (was && !is && !keyboardHolds(key)) pending_[pendingCount_++] = WindowEvent{WindowEvent::keyUp, key};
    }
    held_ = now;
}

bool Gamepads::nextEvent(WindowEvent& event) {
    if (pendingNext_ == pendingCount_) return false;
    event = pending_[pendingNext_++];
    return true;
}

void Gamepads::filterKeyboardEvent(WindowEvent& event) const {
    if (event.kind == WindowEvent::keyUp && isShellKey(event.key) && holds(event.key)) event.kind = WindowEvent::other;
}
