#pragma once

#include "shell/sdl/sdl_window_system.h"

// The window-system layer in a browser: SDL2's emscripten layer for the canvas,
// its WebGL context and the keys, with the page for what SDL cannot do there.
// Fullscreen is the browser's fullscreen of the game's stage (the canvas and
// what is over it), asked for when F1 is pressed; a refusal is the fullscreen
// question. Message boxes are shown on the page; the question is the page's own.
class WebWindowSystem : public SdlWindowSystem {
public:
    bool changeDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    void showCursor(bool show) override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    WindowHandle createWindow(const std::string& title, int x, int y, int width, int height,
                              WindowStyle style) override;
    // SDL's events, F1 once the browser has answered it, and the page's hold
    // on the game as the window's minimising and restoring; a change of the
    // page's size or pixel ratio resizes the window first.
    bool pollEvent(WindowEvent& event) override;

protected:
    // The page's gamepads (SDL reads none in a browser).
    void readPads(std::vector<PadState>& pads) override;

private:
    void followPage(SDL_Window* window);
    bool pageHeld_ = false;
};
