#pragma once

#include <SDL.h>

#include <vector>

#include "sdl_gamepads.h"
#include "shell/window_system.h"

// The window-system layer on SDL2. SDL has no window class, device context or
// separate pixel-format step: those succeed, and the pixel format is requested
// through SDL's GL attributes when the window is made, where SDL reports a
// failure as one of window creation.
class SdlWindowSystem : public WindowSystem {
public:
    bool registerClass() override { return true; }
    bool unregisterClass() override { return true; }
    bool changeDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    void showCursor(bool show) override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    void adjustWindowRect(int&, int&, WindowStyle) override {}  // SDL sizes the client area
    WindowHandle createWindow(const std::string& title, int x, int y, int width, int height,
                              WindowStyle style) override;
    bool destroyWindow(WindowHandle window) override;
    DeviceHandle getDeviceContext(WindowHandle window) override { return window; }
    bool releaseDeviceContext(WindowHandle, DeviceHandle) override { return true; }
    int choosePixelFormat(DeviceHandle) override { return 1; }
    bool setPixelFormat(DeviceHandle, int) override { return true; }
    ContextHandle createContext(DeviceHandle device) override;
    bool makeCurrent(DeviceHandle device, ContextHandle context) override;
    bool deleteContext(ContextHandle context) override;
    void showWindow(WindowHandle window) override;
    void setForeground(WindowHandle window) override;
    void setFocus(WindowHandle window) override;
    void swapBuffers(DeviceHandle device) override;
    // SDL's events; once they are all in, the pads are read for the frame
    // that follows, and their shell keys come as key events.
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override;
    // The pads go before SDL is shut down.
    void closePads() { controllers_.closeAll(); }

protected:
    // Every pad attached, as it is now: SDL's game controllers.
    virtual void readPads(std::vector<PadState>& pads) { controllers_.read(pads); }

    SDL_Window* switchedWindow_ = nullptr;    // shown fullscreen by changeDisplayMode, not yet handed out
    SDL_Window* fullscreenWindow_ = nullptr;  // the fullscreen window handed out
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
