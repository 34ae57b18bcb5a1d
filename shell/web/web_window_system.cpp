#include "web_window_system.h"

#include <cstdio>

#include "shell/game_window.h"
#include "web_page.h"
#include "web_pads.h"
#include "world/keys.h"

// F1 asked the browser before this (web_page.cpp): fullscreen is what it said.
bool WebWindowSystem::changeDisplayMode(int, int, int) { return gameFullscreen(); }

void WebWindowSystem::restoreDisplayMode() { leaveFullscreen(); }

void WebWindowSystem::showCursor(bool show) { showCanvasCursor(show); }

// The one Yes/No question is the fullscreen one, asked when F1 finds
// fullscreen refused. The page's question cannot hold up this call, so it is
// answered Yes, which is what playing on in the page is, and no frame runs
// until the player has answered (the page holds the game). A No presses F1
// once more: the question comes again, and takes that No as its answer.
BoxAnswer WebWindowSystem::messageBox(const std::string& text, const std::string& caption, BoxIcon,
                                      BoxButtons buttons) {
    if (buttons == BoxButtons::yesNo) {
        const int given = takePageAnswer();
        if (given >= 0) return given ? BoxAnswer::yes : BoxAnswer::no;
        askPage(caption.c_str(), text.c_str());
        return BoxAnswer::yes;
    }
    showPageMessage(caption.c_str(), text.c_str());
    return BoxAnswer::ok;
}

// The canvas, at the window's size in both modes: in fullscreen the browser
// shows it over the whole screen. Its drawing buffer has the window's size in
// device pixels, and the page gives it as many.
WindowHandle WebWindowSystem::createWindow(const std::string& title, int x, int y, int width, int height,
                                           WindowStyle) {
    // WebGL takes no profile: emscripten's GL emulation gives immediate mode on it.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_OPENGL);
    if (!window) {
        std::fprintf(stderr, "%s: SDL_CreateWindow: %s\n", sdlProgramName, sdlError().c_str());
        return nullptr;
    }
    currentWindowId_ = SDL_GetWindowID(window);
    fitCanvas(width, height);
    return window;
}

// The window is 80 % of the page, as it is of the desktop: a new page size
// is a new window size, which SDL reports as a resize like the desktop's.
void WebWindowSystem::followPage(SDL_Window* window) {
    int width = 0, height = 0;
    pageSize(width, height);
    setWindowSizeFromDesktop(width, height);
    if (windowWidth < 1 || windowHeight < 1) return;
    SDL_SetWindowSize(window, windowWidth, windowHeight);
    fitCanvas(windowWidth, windowHeight);
}

bool WebWindowSystem::pollEvent(WindowEvent& event) {
    if (takeFullscreenToggle()) {
        event = WindowEvent{WindowEvent::keyDown, vkF1};
        return true;
    }
    // The page holding the game is a minimised window to the loop: events go
    // on, frames stop.
    if (const bool held = pageHoldsGame(); held != pageHeld_) {
        pageHeld_ = held;
        event = WindowEvent{held ? WindowEvent::minimised : WindowEvent::restored};
        return true;
    }
    if (SDL_Window* window = SDL_GetWindowFromID(currentWindowId_); window && takePageChange()) followPage(window);
    if (!SdlWindowSystem::pollEvent(event)) return false;
    // F1 comes from the keyboard only through the page, which has asked the
    // browser already; a pad's F1 goes the same way.
    if ((event.kind == WindowEvent::keyDown || event.kind == WindowEvent::keyUp) && event.key == vkF1) {
        if (event.kind == WindowEvent::keyDown) toggleFullscreenByPad();
        event.kind = WindowEvent::other;
    }
    return true;
}

void WebWindowSystem::readPads(std::vector<PadState>& pads) { readWebPads(pads); }
