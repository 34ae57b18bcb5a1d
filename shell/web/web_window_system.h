#pragma once

#include <emscripten/html5_webgl.h>

#include "shell/window_system.h"

// The window-system layer in a browser, on emscripten's own calls: the window
// is the page's canvas, its context a WebGL context (emscripten's GL emulation
// gives the drawing code its immediate mode on it), the keys web_keyboard.h's,
// and the page (web_page.h) does what only a page can. Fullscreen is the
// browser's fullscreen of the game's stage (the canvas and what is over it),
// asked for when F1 is pressed; a refusal is the fullscreen question. Message
// boxes are shown on the page; the question is the page's own.
class WebWindowSystem : public WindowSystem {
public:
    bool setDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    // The page shows the canvas, and gives it the keys (runs.js).
    OpenFailure openWindow(const std::string& title, int width, int height, WindowStyle style) override;
    ReleaseFailures closeWindow() override;
    // The browser presents the frame once the animation frame's callback returns.
    void swapBuffers() override {}
    // F1 once the browser has answered it, the page's hold on the game as the
    // window's minimising and restoring, the keys; once they are all in, the
    // pads are read for the frame that follows, and their shell keys come as
    // key events. A change of the page's size or pixel ratio resizes the
    // window first.
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override { quitPosted_ = true; }
    // Drops the events waiting: a new run starts with none.
    void dropEvents();
    // Whether the canvas has been made anew or given its size again (which
    // clears it) since the last call: the run's picture is then drawn again,
    // also while the page holds the run and no frame runs.
    bool takeCanvasCleared();

private:
    bool nextEvent(WindowEvent& event);
    void followPage();
    bool windowOpen_ = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    int width_ = 0, height_ = 0;  // the window's (the canvas's drawing buffer)
    bool pageHeld_ = false;
    bool quitPosted_ = false;
    bool resized_ = false;  // a resize for the loop to hear of
    bool canvasCleared_ = false;
};
