#pragma once

#include <cstdint>
#include <functional>

// Why the game is not running: each a state that is on or off, so that a
// window system reporting the same minimise twice (Win32: WM_ACTIVATE and
// WM_SIZE) still opens one pause, and a box shown during a display switch
// does not end the switch's pause when it closes.
enum class PauseReason : unsigned {
    minimised = 1,      // the window is minimised: no frame runs
    box = 2,            // one of the game's boxes is open and waits for its answer
    displaySwitch = 4,  // the window is closed and opened again in the other display mode
    moveLoop = 8,       // Windows: the system's move-and-size loop holds the program's loop
    menuLoop = 16,      // Windows: so does the window menu's (Alt+Space, on the way to a keyboard move)
};

// The time in which the game is not running. The shared window code holds and
// releases its reasons; the layer's live counter leaves every such span out, so
// the first frame after a pause measures only the time since the game ran
// again, while a frame that is merely slow still covers all of its time. The
// world sees nothing of it but the counter, and a recording holds what it saw.
class PauseAccount {
public:
    // The layer's own counter, read at each hold and release. Without one
    // (the browser, whose page clock leaves out its own pauses; the benches)
    // nothing is kept and pausedTicks is always 0.
    void measureOn(std::function<std::int64_t()> rawCounter);
    void hold(PauseReason why);
    void release(PauseReason why);
    bool paused() const { return reasons_ != 0; }
    // The ticks spent paused up to `now` on the layer's counter, an open span
    // included: the counter less this stands still during a pause.
    std::int64_t pausedTicks(std::int64_t now) const;
    // What a layer's live counter gives the world when its own reads `now`.
    std::int64_t runningCounter(std::int64_t now) const { return now - pausedTicks(now); }

private:
    std::function<std::int64_t()> rawCounter_;
    unsigned reasons_ = 0;
    std::int64_t since_ = 0;  // where the open span began
    std::int64_t total_ = 0;  // every closed span
};

// The game's account is the shell's (shell_state.h: pauses).

// Holds one reason for as long as it lives: a box, a display switch.
class PauseWhile {
public:
    explicit PauseWhile(PauseReason why);
    ~PauseWhile();
    PauseWhile(const PauseWhile&) = delete;
    PauseWhile& operator=(const PauseWhile&) = delete;

private:
    PauseReason why_;
};
