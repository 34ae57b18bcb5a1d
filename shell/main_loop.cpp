#include "main_loop.h"

#include <cstring>

#include "game_window.h"
#include "pause_account.h"
#include "world/keys.h"
#include "shell_state.h"

void handleWindowMessage(const WindowEvent& event) {
    switch (event.kind) {
    case WindowEvent::keyDown:
    case WindowEvent::keyUp:
        if (event.key >= 0 && event.key < 256) {
            keyDown[event.key] = event.kind == WindowEvent::keyDown;
            if (event.kind == WindowEvent::keyDown) keyPressed[event.key] = 1;
        }
        break;
    case WindowEvent::minimised:
        windowActive = false;
        pauses.hold(PauseReason::minimised);
        break;
    case WindowEvent::restored:
        windowActive = true;
        pauses.release(PauseReason::minimised);
        break;
    case WindowEvent::resized:
        if (shell.project) shell.project(event.width, event.height);
        break;
    case WindowEvent::closeRequest:
        windowSystem->postQuit();  // the window itself goes at the end of the loop
        break;
    case WindowEvent::systemKey:  // Alt combinations and F10 are the desktop's
    case WindowEvent::quit:
    case WindowEvent::other:
        break;
    }
}

bool startGame(GameHost& host) {
    gameHost = &host;
    // A loop starts with no key held or pressed, whatever came before it.
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(keyPressed, 0, sizeof keyPressed);
    fullscreenMode = false;
    loopExitCode = 0;
    // A window that cannot be opened is a failure, and the exit code says so.
    if (!openGameWindow(false)) {
        loopExitCode = 1;
        return false;
    }
    return true;
}

bool runLoopPass() {
    // Every pending event before the frame.
    WindowEvent event;
    while (windowSystem->pollEvent(event)) {
        if (event.kind == WindowEvent::quit) {
            closeGameWindow();
            return false;
        }
        handleWindowMessage(event);
    }

    bool done = false;
    if (windowActive && !gameHost->frame()) done = true;
    if (keyDown[vkEscape] || keyPressed[vkEscape]) done = true;
    if (!done) windowSystem->swapBuffers();  // also while minimised

    const bool toggle = keyDown[vkF1] || keyPressed[vkF1];
    keyPressed[vkEscape] = keyPressed[vkF1] = 0;
    if (toggle) {
        keyDown[vkF1] = 0;
        // The switch, and a question it may ask, are no time of the game's.
        PauseWhile switching(PauseReason::displaySwitch);
        closeGameWindow();
        fullscreenMode = !fullscreenMode;
        if (!openGameWindow(fullscreenMode)) {  // it has released what it built
            loopExitCode = 1;
            return false;
        }
    }
    if (done) {
        closeGameWindow();
        return false;
    }
    return true;
}

int runGame(GameHost& host) {
    if (!startGame(host)) return loopExitCode;
    while (runLoopPass()) {
    }
    return loopExitCode;
}
