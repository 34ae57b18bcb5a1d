#pragma once

#include <SDL.h>

#include <vector>

#include "sdl_gamepads.h"
#include "shell/window_system.h"

// The window-system layer on SDL2. SDL has no window class, device context or
// separate pixel-format step: the pixel format is requested through SDL's GL
// attributes when the window is made, where SDL reports a failure as one of
// window creation.
class SdlWindowSystem : public WindowSystem {
public:
    bool setDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    OpenFailure openWindow(const std::string& title, int width, int height, WindowStyle style) override;
    ReleaseFailures closeWindow() override;
    void swapBuffers() override;
    // SDL's events; once they are all in, the pads are read for the frame
    // that follows, and their shell keys come as key events.
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override;
    // The window open now, or null.
    SDL_Window* window() const { return window_; }
    // The pads go before SDL is shut down.
    void closePads() { controllers_.closeAll(); }

protected:
    // Every pad attached, as it is now: SDL's game controllers.
    virtual void readPads(std::vector<PadState>& pads) { controllers_.read(pads); }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SDL_Window* switchedWindow_ = nullptr;    // shown fullscreen by setDisplayMode, not yet taken by openWindow
    SDL_Window* fullscreenWindow_ = nullptr;  // the fullscreen window taken
    Uint32 currentWindowId_ = 0;              // the window whose events count
    bool quitPosted_ = false;
    SdlGamepads controllers_;
};

// Requests the game's GL format for the next window: double-buffered RGBA, at
// least 16 colour and 16 depth bits, a profile where immediate mode works.
void requestGameGLFormat();

// The program that the layer's messages on standard error name.
extern const char* sdlProgramName;

// What SDL reported last, for messages.
std::string sdlError();
