#include "sdl_window_system.h"

#include <cstdio>

#include "sdl_input.h"
#include "shell/shell_state.h"

const char* sdlProgramName = "kwshooter";

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

void requestGameGLFormat() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

bool SdlWindowSystem::setDisplayMode(int width, int height, int bitsPerPixel) {
    // X11 cannot change the depth: a mode of that size at 16 bits wins when the
    // display lists one, any depth of that size does otherwise.
    SDL_DisplayMode mode{};
    bool found = false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width || m.h != height) continue;
        const bool exactDepth = int(SDL_BITSPERPIXEL(m.format)) == bitsPerPixel;
        if (!found || exactDepth) mode = m;
        found = true;
        if (exactDepth) break;
    }
    if (!found) return false;

    // SDL switches the display when a fullscreen window is shown, and does not
    // say whether that worked. So the switch happens here, with the window that
    // openWindow will take, and the mode in force afterwards tells.
    requestGameGLFormat();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN);
    if (!window) {
        std::fprintf(stderr, "%s: SDL_CreateWindow: %s\n", sdlProgramName, sdlError().c_str());
        return false;
    }
    bool switched = SDL_SetWindowDisplayMode(window, &mode) == 0;
    if (switched) {
        SDL_ShowWindow(window);
        SDL_DisplayMode current{};
        switched = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) == 0 &&
                   current.w == width && current.h == height;
    }
    if (!switched) {
        std::fprintf(stderr, "%s: the display did not switch to %dx%d: %s\n", sdlProgramName, width, height,
                     sdlError().c_str());
        SDL_DestroyWindow(window);  // and with it whatever SDL had switched
        return false;
    }
    switchedWindow_ = window;
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void SdlWindowSystem::restoreDisplayMode() {
    if (fullscreenWindow_) SDL_SetWindowFullscreen(fullscreenWindow_, 0);
    if (switchedWindow_) {  // switched, but window creation never took the window
        SDL_DestroyWindow(switchedWindow_);
        switchedWindow_ = nullptr;
    }
    SDL_ShowCursor(SDL_ENABLE);
}

BoxAnswer SdlWindowSystem::messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                      BoxButtons buttons) {
    static const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    static const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
    SDL_MessageBoxData box{};
    box.flags = icon == BoxIcon::stop          ? SDL_MESSAGEBOX_ERROR
                : icon == BoxIcon::exclamation ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;  // no owner
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = buttons == BoxButtons::yesNo ? 2 : 1;
    box.buttons = buttons == BoxButtons::yesNo ? yesNoButtons : okButton;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No box without a display: the failure still reaches the user.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return BoxAnswer::none;
    }
    switch (pressed) {
    case 0: return BoxAnswer::ok;
    case 1: return BoxAnswer::yes;
    case 2: return BoxAnswer::no;
    default:
        // Closed by the window manager's close button, which Windows' Yes/No box does not
        // have: no answer, so nothing is ended. For the fullscreen question that is Yes
        // (play on in the window the player already has, and F1 asks again next time).
        return buttons == BoxButtons::yesNo ? BoxAnswer::yes : BoxAnswer::none;
    }
}

OpenFailure SdlWindowSystem::openWindow(const std::string& title, int width, int height, WindowStyle style) {
    if (style == WindowStyle::fullscreen) {
        // The window that switched the display in setDisplayMode.
        window_ = switchedWindow_;
        switchedWindow_ = nullptr;
        if (!window_) {
            std::fprintf(stderr, "%s: a fullscreen window without a display-mode change\n", sdlProgramName);
            return OpenFailure::window;
        }
        SDL_SetWindowTitle(window_, title.c_str());
        fullscreenWindow_ = window_;
    } else {
        requestGameGLFormat();
        window_ = SDL_CreateWindow(title.c_str(), 0, 0, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            std::fprintf(stderr, "%s: SDL_CreateWindow: %s\n", sdlProgramName, sdlError().c_str());
            return OpenFailure::window;
        }
    }
    currentWindowId_ = SDL_GetWindowID(window_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "%s: SDL_GL_CreateContext: %s\n", sdlProgramName, sdlError().c_str());
        return OpenFailure::context;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return OpenFailure::activateContext;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    return OpenFailure::none;
}

ReleaseFailures SdlWindowSystem::closeWindow() {
    ReleaseFailures failed;
    if (context_) {
        failed.releaseCurrent = SDL_GL_MakeCurrent(nullptr, nullptr) != 0;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        if (window_ == fullscreenWindow_) fullscreenWindow_ = nullptr;
        if (SDL_GetWindowID(window_) == currentWindowId_) currentWindowId_ = 0;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    return failed;
}

void SdlWindowSystem::swapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool SdlWindowSystem::pollEvent(WindowEvent& event) {
    event = WindowEvent{};
    // A posted quit comes before any other pending event, so that no frame runs
    // after a close request. (Windows, too, runs no frame in between, though
    // there the messages posted after PostQuitMessage still come first.)
    if (quitPosted_) {
        quitPosted_ = false;
        event.kind = WindowEvent::quit;
        return true;
    }
    if (gamepads.nextEvent(event)) return true;
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return gamepads.endOfQueue(event, [this](std::vector<PadState>& pads) { readPads(pads); }, sdlKeyHeld);
    switch (e.type) {
    case SDL_QUIT:
        event.kind = WindowEvent::quit;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.key = virtualKeyOf(e.key.keysym.sym);
        if ((e.key.keysym.mod & KMOD_ALT) || e.key.keysym.sym == SDLK_F10)
            event.kind = WindowEvent::systemKey;
        else
            event.kind = e.type == SDL_KEYDOWN ? WindowEvent::keyDown : WindowEvent::keyUp;
        gamepads.filterKeyboardEvent(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        controllers_.handle(e);
        break;
    case SDL_WINDOWEVENT:
        // Still queued for a window that a display-mode toggle has destroyed:
        // its size and state are not the new window's.
        if (e.window.windowID != currentWindowId_) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: event.kind = WindowEvent::minimised; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: event.kind = WindowEvent::restored; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.kind = WindowEvent::resized;
            event.width = e.window.data1;
            event.height = e.window.data2;
            break;
        case SDL_WINDOWEVENT_CLOSE: event.kind = WindowEvent::closeRequest; break;
        default: break;
        }
        break;
    default:
        break;
    }
    return true;
}

// SDL would deliver a pushed quit only in its next round of events, after one
// more frame: the loop gets it from the next poll instead.
void SdlWindowSystem::postQuit() { quitPosted_ = true; }
