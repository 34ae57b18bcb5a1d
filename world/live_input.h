#pragma once

#include <cstdint>

#include "input_record.h"

// What a platform layer reads live for the world's input record: its counter
// and every key held on its devices (keyboard, pads, touch), as they are now.
// Each layer implements it (shell/sdl, shell/win32, shell/web); the hosts in
// the window loop (shell's LivePlay, replay's RunHost) take their records from it.
class LiveInput {
public:
    virtual ~LiveInput() = default;
    // Ticks per second of the counter; 0 when there is none.
    virtual std::int64_t counterFrequency() = 0;
    virtual std::int64_t counter() = 0;
    // The virtual keys held now, on every device of the layer.
    virtual VirtualKeys keysHeld() = 0;
};

// The record of this moment: every key held and the counter, with its frequency.
void takeLiveRecord(LiveInput& live, InputRecord& record);
