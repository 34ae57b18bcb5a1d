#include "game_window.h"

#include "pause_account.h"
#include "render/render.h"
#include "window_share.h"
#include "world/game.h"

WindowSystem* windowSystem = nullptr;
WindowHandle mainWindow = nullptr;
DeviceHandle deviceContext = nullptr;
ContextHandle renderContext = nullptr;
bool fullscreenMode = false;
int windowWidth = 0;
int windowHeight = 0;
GameHost* gameHost = nullptr;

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

// Everything from window creation on: a failure releases first, then tells.
bool failAfterRelease(const char* text) {
    closeGameWindow();
    setupError(text);
    return false;
}

}  // namespace

bool openGameWindow(bool fullscreen) {
    WindowSystem& ws = *windowSystem;
    int width = windowWidth, height = windowHeight;
    fullscreenMode = fullscreen;

    if (!ws.registerClass()) {
        setupError("Failed To Register The Window Class.");
        return false;
    }

    WindowStyle style = WindowStyle::windowed;
    if (fullscreenMode) {
        if (ws.changeDisplayMode(windowWidth, windowHeight, 16)) {
            ws.showCursor(false);
            style = WindowStyle::fullscreen;
        } else if (showBox("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                                 "Use Windowed Mode Instead?",
                                 "Tavi GL", BoxIcon::exclamation, BoxButtons::yesNo) == BoxAnswer::yes) {
            fullscreenMode = false;
        } else {
            // The class stays registered: the caller ends the program now.
            showBox("Program Will Now Close.", "ERROR", BoxIcon::stop, BoxButtons::ok);
            return false;
        }
    }

    ws.adjustWindowRect(width, height, style);
    mainWindow = ws.createWindow("Computer Graphics", 0, 0, width, height, style);
    if (!mainWindow) return failAfterRelease("Window Creation Error.");
    deviceContext = ws.getDeviceContext(mainWindow);
    if (!deviceContext) return failAfterRelease("Can't Create A GL Device Context.");
    const int format = ws.choosePixelFormat(deviceContext);
    if (format == 0) return failAfterRelease("Can't Find A Suitable PixelFormat.");
    if (!ws.setPixelFormat(deviceContext, format)) return failAfterRelease("Can't Set The PixelFormat.");
    renderContext = ws.createContext(deviceContext);
    if (!renderContext) return failAfterRelease("Can't Create A GL Rendering Context.");
    if (!ws.makeCurrent(deviceContext, renderContext))
        return failAfterRelease("Can't Activate The GL Rendering Context.");

    ws.showWindow(mainWindow);
    ws.setForeground(mainWindow);
    ws.setFocus(mainWindow);
    setProjection(windowWidth, windowHeight);  // the configured size, not one read back
    gameHost->beforeInit();
    if (!initGame()) return failAfterRelease("Initialization Failed.");
    return true;
}

void closeGameWindow() {
    WindowSystem& ws = *windowSystem;
    if (fullscreenMode) {
        ws.restoreDisplayMode();
        ws.showCursor(true);
    }
    if (renderContext) {
        if (!ws.makeCurrent(nullptr, nullptr)) shutdownError("Release Of DC And RC Failed.");
        if (!ws.deleteContext(renderContext)) shutdownError("Release Rendering Context Failed.");
        renderContext = nullptr;
    }
    if (deviceContext) {
        if (!ws.releaseDeviceContext(mainWindow, deviceContext)) shutdownError("Release Device Context Failed.");
        deviceContext = nullptr;
    }
    if (mainWindow) {
        if (!ws.destroyWindow(mainWindow)) shutdownError("Could Not Release hWnd.");
        mainWindow = nullptr;
    }
    if (!ws.unregisterClass()) shutdownError("Could Not Unregister Class.");
}
