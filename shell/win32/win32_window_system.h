#pragma once

#include <windows.h>

#include "shell/window_system.h"

// The window-system layer on the real Win32, WGL and GDI API: each step of
// opening and closing the window is the Windows call of the same name, and can
// fail as that call fails. Messages are dispatched to the window procedure
// below, which hands them to handleWindowMessage as they arrive (also inside
// CreateWindowExA, ShowWindow and DestroyWindow).
class Win32WindowSystem : public WindowSystem {
public:
    // Registers the window class "OpenGL"; closeWindow unregisters it.
    bool prepare() override;
    bool setDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    OpenFailure openWindow(const std::string& title, int width, int height, WindowStyle style) override;
    ReleaseFailures closeWindow() override;
    void swapBuffers() override;
    // PeekMessageA without waiting; every message but WM_QUIT is translated and
    // dispatched here, and comes back as an event of kind `other`. Once none
    // is left, the pads are read (XInput), and their shell keys come as key
    // events.
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override;

private:
    HWND window_ = nullptr;
    HDC device_ = nullptr;
    HGLRC context_ = nullptr;
};

// The screen's size in pixels (GetSystemMetrics).
void win32ScreenSize(int& width, int& height);
