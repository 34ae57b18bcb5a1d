#include "game_window.h"

#include "window_share.h"
#include "world/game.h"

void setWindowSizeFromDesktop(int desktopWidth, int desktopHeight) {
    windowWidth = int(float(desktopWidth) * windowShareOfDesktop);
    windowHeight = int(float(desktopHeight) * windowShareOfDesktop);
}

namespace {

// Every box of the game: the game's clock stands still until it is answered,
// however long the player takes.
BoxAnswer showBox(const std::string& text, const char* caption, BoxIcon icon, BoxButtons buttons) {
    PauseWhile open(PauseReason::box);
    return windowSystem->messageBox(text, caption, icon, buttons);
}

void setupError(const char* text) { showBox(text, "ERROR", BoxIcon::exclamation, BoxButtons::ok); }

void shutdownError(const char* text) { showBox(text, "SHUTDOWN ERROR", BoxIcon::information, BoxButtons::ok); }

// Each step of opening that can fail, in the order the layer runs them.
struct OpenMessage {
    OpenFailure step;
    const char* text;
};
const OpenMessage openMessages[] = {
    {OpenFailure::window, "Window Creation Error."},
    {OpenFailure::deviceContext, "Can't Create A GL Device Context."},
    {OpenFailure::choosePixelFormat, "Can't Find A Suitable PixelFormat."},
    {OpenFailure::setPixelFormat, "Can't Set The PixelFormat."},
    {OpenFailure::context, "Can't Create A GL Rendering Context."},
    {OpenFailure::activateContext, "Can't Activate The GL Rendering Context."},
};

// Each release, in the order closeWindow runs them.
struct ReleaseMessage {
    bool ReleaseFailures::*failed;
    const char* text;
};
const ReleaseMessage releaseMessages[] = {
    {&ReleaseFailures::releaseCurrent, "Release Of DC And RC Failed."},
    {&ReleaseFailures::deleteContext, "Release Rendering Context Failed."},
    {&ReleaseFailures::releaseDevice, "Release Device Context Failed."},
    {&ReleaseFailures::destroyWindow, "Could Not Release hWnd."},
    {&ReleaseFailures::windowClass, "Could Not Unregister Class."},
};

// Everything from window creation on: a failure releases first, then tells.
bool failAfterRelease(const char* text) {
    // Closing first also leaves fullscreen, so the message appears on the restored desktop.
    closeGameWindow();
    setupError(text);
    return false;
}

}  // namespace

bool openGameWindow(bool fullscreen) {
    WindowSystem& ws = *windowSystem;
    fullscreenMode = fullscreen;

    if (!ws.prepare()) {
        setupError("Failed To Register The Window Class.");
        return false;
    }

    WindowStyle style = WindowStyle::windowed;
    if (fullscreenMode) {
        if (ws.setDisplayMode(windowWidth, windowHeight, 16)) {
            style = WindowStyle::fullscreen;
        } else if (showBox("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                                 "Use Windowed Mode Instead?",
                                 "Tavi GL", BoxIcon::exclamation, BoxButtons::yesNo) == BoxAnswer::yes) {
            fullscreenMode = false;
        } else {
            // What prepare made stays: the caller ends the program now.
            showBox("Program Will Now Close.", "ERROR", BoxIcon::stop, BoxButtons::ok);
            return false;
        }
    }

    const OpenFailure failed = ws.openWindow("Computer Graphics", windowWidth, windowHeight, style);
    for (const OpenMessage& m : openMessages)
        if (failed == m.step) return failAfterRelease(m.text);

    // The configured size, not one read back.
    if (shell.project) shell.project(windowWidth, windowHeight);
    gameHost->beforeInit();
    if (!initGame()) return failAfterRelease("Initialization Failed.");
    return true;
}

void closeGameWindow() {
    WindowSystem& ws = *windowSystem;
    if (fullscreenMode) ws.restoreDisplayMode();
    const ReleaseFailures failed = ws.closeWindow();
    for (const ReleaseMessage& m : releaseMessages)
        if (failed.*m.failed) shutdownError(m.text);
}
