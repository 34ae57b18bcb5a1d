#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "window_system.h"
#include "world/input_record.h"

// Gamepads, as a second source of the keyboard's virtual keys. Every layer reads
// its pads into PadState (the common layout of SDL's game controllers, XInput and
// the browser's standard mapping) once a frame; one table here says which
// virtual keys a state holds. The world and its replays see only the keys.

enum PadButton : int {
    padSouth,  // A on an Xbox pad, Cross on a PlayStation pad
    padEast,
    padWest,
    padNorth,
    padBack,   // View, Select, Share
    padGuide,
    padStart,  // Menu, Options
    padLeftStick,
    padRightStick,
    padLeftShoulder,
    padRightShoulder,
    padUp,
    padDown,
    padLeft,
    padRight,
    padButtonCount
};

struct PadState {
    bool buttons[padButtonCount] = {};
    float stickX = 0;        // the left stick: -1 left to 1 right
    float stickY = 0;        // -1 up to 1 down
    float leftTrigger = 0;   // 0 released to 1 pressed in full
    float rightTrigger = 0;
};

// The virtual keys that a pad in this state holds.
VirtualKeys padKeys(const PadState& pad);

// The pads of a layer as it read them last. The game keys they hold go into
// the input record beside the keyboard's; the shell keys come to the loop as key events
// when their chord goes down or up. A key held on the keyboard and on a pad is
// one held key: it is up only once neither holds it.
class Gamepads {
public:
    // A new reading of every pad attached (none: all pulled out or none there).
    // keyboardHolds says whether the keyboard holds a key now.
    void update(std::span<const PadState> pads, bool (*keyboardHolds)(int virtualKey));
    bool holds(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 && held_[std::size_t(virtualKey)]; }
    const VirtualKeys& held() const { return held_; }
    std::size_t attached() const { return attached_; }
    // The next key event of the last update, if any.
    bool nextEvent(WindowEvent& event);
    // A keyboard event as the loop should see it: the key-up of a key that a
    // pad still holds is not an up yet.
    void filterKeyboardEvent(WindowEvent& event) const;

    // A layer's pollEvent, once its platform has no event left: at the first
    // such call of a round of events the pads are read (`read` fills a list
    // of every pad attached) for the frame that follows, and their shell keys
    // come as events; then the round ends (false). Pending ones come from
    // nextEvent, which pollEvent asks first.
    template <class Read>
    bool endOfQueue(WindowEvent& event, Read read, bool (*keyboardHolds)(int virtualKey)) {
        if (!readThisRound_) {
            readThisRound_ = true;
            read(states_);
            update(states_, keyboardHolds);
            if (nextEvent(event)) return true;
        }
        readThisRound_ = false;
        return false;
    }

private:
    VirtualKeys held_;
    std::size_t attached_ = 0;
    WindowEvent pending_[2];  // at most one event for each of Escape and F1
    std::size_t pendingCount_ = 0, pendingNext_ = 0;
    std::vector<PadState> states_;  // the latest reading, kept for its room
    bool readThisRound_ = false;
};

// The running game's pads are the shell's (shell_state.h: gamepads).
