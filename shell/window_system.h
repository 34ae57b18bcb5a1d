#pragma once

#include <string>

// The platform under the game window: the steps that differ from one platform
// to the next, each whole. Each platform layer implements it (SdlWindowSystem,
// Win32WindowSystem, WebWindowSystem; NullWindowSystem in shell/null/ plays
// headless and is the one a new port copies; shell/LAYERS.md lists what else a
// layer supplies). The shared window code (game_window.cpp) keeps the order of
// the steps and says what failed.

enum class BoxIcon { exclamation, stop, information };
enum class BoxButtons { ok, yesNo };
enum class BoxAnswer { ok, yes, no, none };

enum class WindowStyle { windowed, fullscreen };

// The step of openWindow that failed, in the order they run; each has its own
// message (game_window.cpp).
enum class OpenFailure { none, window, deviceContext, choosePixelFormat, setPixelFormat, context, activateContext };

// What closeWindow could not release; every release runs whatever failed before it.
struct ReleaseFailures {
    bool releaseCurrent = false;  // the context made no longer current
    bool deleteContext = false;
    bool releaseDevice = false;   // the device context given back
    bool destroyWindow = false;
    bool windowClass = false;     // what prepare made, undone
};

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

    // What a platform needs before any window (Win32: the window class).
    // False when that fails: nothing else was made. closeWindow undoes it.
    virtual bool prepare() { return true; }

    // Fullscreen: the display switched to exactly width x height, and the
    // cursor hidden; false when the display has no such mode (nothing changed).
    virtual bool setDisplayMode(int width, int height, int bitsPerPixel) = 0;
    // Back to the desktop's mode, and the cursor shown again.
    virtual void restoreDisplayMode() = 0;

    // A modal box with no owner window. Where none can be shown, the caption
    // and text go to standard error and the answer is none.
    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) = 0;

    // A window whose client area is width x height at the desktop's corner (in
    // fullscreen: the whole switched display), with a double-buffered RGBA
    // context of at least 16 colour and 16 depth bits made current on it,
    // shown in front with the keyboard's focus. On a failure, what was made
    // stays for closeWindow to release.
    virtual OpenFailure openWindow(const std::string& title, int width, int height, WindowStyle style) = 0;
    // Releases the context, the window and what prepare made, each step
    // running whatever an earlier one gave.
    virtual ReleaseFailures closeWindow() = 0;

    virtual void swapBuffers() = 0;
    // The next pending event, without waiting; false when none is pending.
    virtual bool pollEvent(WindowEvent& event) = 0;
    // Queues a quit event, which a later pollEvent returns.
    virtual void postQuit() = 0;
};
