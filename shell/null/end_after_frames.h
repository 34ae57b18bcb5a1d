#pragma once

#include "shell/window_system.h"
#include "world/keys.h"

// Any layer that ends the loop after frameLimit shown frames, with an Escape
// as a player's: the frame benchmarks' game loops, on the null layer or a
// real one.
template <class Layer>
class EndAfterFrames : public Layer {
public:
    int frameLimit = 0;
    int framesShown = 0;
    void swapBuffers() override {
        Layer::swapBuffers();
        ++framesShown;
    }
    bool pollEvent(WindowEvent& event) override {
        if (framesShown >= frameLimit && !escapeSent_) {
            escapeSent_ = true;
            event = {WindowEvent::keyDown, vkEscape};
            return true;
        }
        return Layer::pollEvent(event);
    }

private:
    bool escapeSent_ = false;
};
