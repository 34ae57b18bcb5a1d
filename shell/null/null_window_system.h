#pragma once

#include <cstdint>
#include <deque>

#include "shell/window_system.h"

// The window system of a platform without a screen: the template a new port
// copies, each function where the port's own calls go. Nothing is shown and
// nothing fails: the window is a flag, a box goes to standard error, and the
// events are the ones queued here. Each swap is a frame shown: it moves the
// layer's clock by ticksPerSwap, which the null live input reads
// (null_live_input.h), so a replay plays at its pace headless. The tests'
// scripted layer and the frame benchmarks build on it.
class NullWindowSystem : public WindowSystem {
public:
    // Any mode "switches": there is no display to refuse one.
    bool setDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    OpenFailure openWindow(const std::string& title, int width, int height, WindowStyle style) override;
    ReleaseFailures closeWindow() override;
    void swapBuffers() override;
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override;

    std::deque<WindowEvent> events;  // what pollEvent hands out, oldest first
    std::int64_t now = 0;            // the layer's counter, in ticks of its frequency
    std::int64_t ticksPerSwap = 0;
    bool windowOpen = false;
};
