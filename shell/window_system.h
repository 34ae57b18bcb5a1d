#pragma once

#include <string>

// The platform under the game window, shaped after what the window code needs of
// it. Each platform layer implements it (SdlWindowSystem, Win32WindowSystem,
// WebWindowSystem; shell/LAYERS.md lists what else a layer supplies); tests use
// a scripted fake that can fail any step. Handles are opaque; null means "none".
using WindowHandle = void*;
using DeviceHandle = void*;
using ContextHandle = void*;

enum class BoxIcon { exclamation, stop, information };
enum class BoxButtons { ok, yesNo };
enum class BoxAnswer { ok, yes, no, none };

enum class WindowStyle { windowed, fullscreen };

// What the window procedure is told about.
struct WindowEvent {
    enum Kind { keyDown, keyUp, systemKey, minimised, restored, resized, closeRequest, quit, other };
    Kind kind = other;
    int key = 0;        // virtual-key code, for the key kinds; -1 for keys the game has no code for
    int width = 0;      // new client size, for resized
    int height = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The "OpenGL" window class.
    virtual bool registerClass() = 0;
    virtual bool unregisterClass() = 0;

    // Fullscreen: switch the display to exactly width x height; true on success.
    virtual bool changeDisplayMode(int width, int height, int bitsPerPixel) = 0;
    // Back to the desktop's mode.
    virtual void restoreDisplayMode() = 0;
    virtual void showCursor(bool show) = 0;

    // A modal box with no owner window. Where none can be shown, the caption
    // and text go to standard error and the answer is none.
    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) = 0;

    // Grows a client rectangle (0, 0, width, height) to the outer size of a window
    // of this style; returns the outer width and height.
    virtual void adjustWindowRect(int& width, int& height, WindowStyle style) = 0;
    virtual WindowHandle createWindow(const std::string& title, int x, int y, int width, int height,
                                      WindowStyle style) = 0;
    virtual bool destroyWindow(WindowHandle window) = 0;

    virtual DeviceHandle getDeviceContext(WindowHandle window) = 0;
    virtual bool releaseDeviceContext(WindowHandle window, DeviceHandle device) = 0;
    // A double-buffered RGBA format with at least 16 colour and 16 depth bits; 0 when none fits.
    virtual int choosePixelFormat(DeviceHandle device) = 0;
    virtual bool setPixelFormat(DeviceHandle device, int format) = 0;

    virtual ContextHandle createContext(DeviceHandle device) = 0;
    // With both null: release the current context from the thread.
    virtual bool makeCurrent(DeviceHandle device, ContextHandle context) = 0;
    virtual bool deleteContext(ContextHandle context) = 0;

    virtual void showWindow(WindowHandle window) = 0;
    virtual void setForeground(WindowHandle window) = 0;
    virtual void setFocus(WindowHandle window) = 0;

    virtual void swapBuffers(DeviceHandle device) = 0;
    // The next pending event, without waiting; false when none is pending.
    virtual bool pollEvent(WindowEvent& event) = 0;
    // Queues a quit event, which a later pollEvent returns.
    virtual void postQuit() = 0;
};
