#include "web_window_system.h"

#include <cstdio>

#include "web_page.h"
#include "world/keys.h"

// F1 asked the browser before this (web_page.cpp): fullscreen is what it said.
bool WebWindowSystem::changeDisplayMode(int, int, int) { return gameFullscreen(); }

void WebWindowSystem::restoreDisplayMode() { leaveFullscreen(); }

void WebWindowSystem::showCursor(bool show) { showCanvasCursor(show); }

BoxAnswer WebWindowSystem::messageBox(const std::string& text, const std::string& caption, BoxIcon,
                                      BoxButtons buttons) {
    if (buttons == BoxButtons::yesNo) return askPage(caption.c_str(), text.c_str()) ? BoxAnswer::yes : BoxAnswer::no;
    showPageMessage(caption.c_str(), text.c_str());
    return BoxAnswer::ok;
}

// The canvas, at the window's size in both modes: in fullscreen the browser
// shows it over the whole screen.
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
    return window;
}

bool WebWindowSystem::pollEvent(WindowEvent& event) {
    if (takeFullscreenToggle()) {
        event = WindowEvent{WindowEvent::keyDown, vkF1};
        return true;
    }
    return SdlWindowSystem::pollEvent(event);
}
