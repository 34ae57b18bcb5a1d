#pragma once

#include "shell/window_system.h"

// The window-system layer on the real Win32, WGL and GDI API: every step of
// opening and closing the window is the Windows call of the same name, and can
// fail as that call fails. Messages are dispatched to the window procedure
// below, which hands them to handleWindowMessage as they arrive (also inside
// CreateWindowExA, ShowWindow and DestroyWindow).
class Win32WindowSystem : public WindowSystem {
public:
    bool registerClass() override;
    bool unregisterClass() override;
    bool changeDisplayMode(int width, int height, int bitsPerPixel) override;
    void restoreDisplayMode() override;
    void showCursor(bool show) override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    void adjustWindowRect(int& width, int& height, WindowStyle style) override;
    WindowHandle createWindow(const std::string& title, int x, int y, int width, int height,
                              WindowStyle style) override;
    bool destroyWindow(WindowHandle window) override;
    DeviceHandle getDeviceContext(WindowHandle window) override;
    bool releaseDeviceContext(WindowHandle window, DeviceHandle device) override;
    int choosePixelFormat(DeviceHandle device) override;
    bool setPixelFormat(DeviceHandle device, int format) override;
    ContextHandle createContext(DeviceHandle device) override;
    bool makeCurrent(DeviceHandle device, ContextHandle context) override;
    bool deleteContext(ContextHandle context) override;
    void showWindow(WindowHandle window) override;
    void setForeground(WindowHandle window) override;
    void setFocus(WindowHandle window) override;
    void swapBuffers(DeviceHandle device) override;
    // PeekMessageA without waiting; every message but WM_QUIT is translated and
    // dispatched here, and comes back as an event of kind `other`. Once none
    // is left, the pads are read (XInput), and their shell keys come as key
    // events.
    bool pollEvent(WindowEvent& event) override;
    void postQuit() override;
};

// The screen's size in pixels (GetSystemMetrics).
void win32ScreenSize(int& width, int& height);
