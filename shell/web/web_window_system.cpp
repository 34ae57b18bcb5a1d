#include "web_window_system.h"

#include <emscripten/console.h>
#include <emscripten/em_js.h>

#include "shell/game_window.h"
#include "shell/gamepad.h"
#include "web_keyboard.h"
#include "web_page.h"
#include "web_pads.h"
#include "world/keys.h"
#include "shell/shell_state.h"

namespace {

const char* const canvas = "#canvas";

// emscripten's GL emulation sets itself up on a new context when it is told
// of one, as emscripten's EGL tells it.
// clang-format off
EM_JS(void, startGLEmulation, (int context), {
    GL.makeContextCurrent(context);
    Module.useWebGL = true;
    Browser.moduleContextCreatedCallbacks.forEach(function(created) { created(); });
    GL.makeContextCurrent(null);
});
// clang-format on

// A canvas given its size again would make its drawing buffer anew, which
// is slow: the page has made it at the game's size already (shell.html).
void setCanvasSize(int width, int height) {
    int shownWidth = 0, shownHeight = 0;
    emscripten_get_canvas_element_size(canvas, &shownWidth, &shownHeight);
    if (shownWidth != width || shownHeight != height) emscripten_set_canvas_element_size(canvas, width, height);
}

}  // namespace

// F1 asked the browser before this (web_page.cpp): fullscreen is what it said.
bool WebWindowSystem::setDisplayMode(int, int, int) {
    if (!gameFullscreen()) return false;
    showCanvasCursor(false);
    return true;
}

void WebWindowSystem::restoreDisplayMode() {
    leaveFullscreen();
    showCanvasCursor(true);
}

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
// device pixels, and the page gives it as many. Its context has the game's
// format: RGB (the canvas shows no page through it), a depth buffer, no
// stencil, no multisampling, WebGL 1, which the GL emulation runs on. The page
// makes the context first with these same attributes (shell.html).
OpenFailure WebWindowSystem::openWindow(const std::string&, int width, int height, WindowStyle) {
    setCanvasSize(width, height);
    fitCanvas(width, height);
    width_ = width;
    height_ = height;
    windowOpen_ = true;
    resized_ = false;
    canvasCleared_ = true;

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) {
        emscripten_console_error("kwshooter: the canvas gives no WebGL context");
        return OpenFailure::context;
    }
    context_ = context;
    startGLEmulation(int(context));
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS)
        return OpenFailure::activateContext;
    return OpenFailure::none;
}

// A closed window leaves an empty canvas.
ReleaseFailures WebWindowSystem::closeWindow() {
    ReleaseFailures failed;
    if (context_ > 0) {
        failed.releaseCurrent = emscripten_webgl_make_context_current(0) != EMSCRIPTEN_RESULT_SUCCESS;
        emscripten_webgl_destroy_context(context_);
        context_ = 0;
    }
    if (windowOpen_) {
        emscripten_set_canvas_element_size(canvas, 0, 0);
        windowOpen_ = false;
    }
    return failed;
}

// The window is 80 % of the page, as it is of the desktop: a new page size
// is a new window size, which the loop hears of as a resize, as on the desktop.
void WebWindowSystem::followPage() {
    int width = 0, height = 0;
    pageSize(width, height);
    setWindowSizeFromDesktop(width, height);
    if (windowWidth < 1 || windowHeight < 1) return;
    emscripten_set_canvas_element_size(canvas, windowWidth, windowHeight);
    canvasCleared_ = true;
    fitCanvas(windowWidth, windowHeight);
    if (windowWidth == width_ && windowHeight == height_) return;
    width_ = windowWidth;
    height_ = windowHeight;
    resized_ = true;
}

bool WebWindowSystem::takeCanvasCleared() {
    const bool cleared = canvasCleared_;
    canvasCleared_ = false;
    return cleared;
}

void WebWindowSystem::dropEvents() {
    dropKeyEvents();
    resized_ = false;
}

// The layer's own events, in the order they came: a posted quit first, so
// that no frame runs after a close request; a resize; the pads' shell keys;
// the keyboard's keys.
bool WebWindowSystem::nextEvent(WindowEvent& event) {
    event = WindowEvent{};
    if (quitPosted_) {
        quitPosted_ = false;
        event.kind = WindowEvent::quit;
        return true;
    }
    if (resized_) {
        resized_ = false;
        event = WindowEvent{WindowEvent::resized, 0, width_, height_};
        return true;
    }
    if (gamepads.nextEvent(event)) return true;
    if (nextKeyEvent(event)) {
        gamepads.filterKeyboardEvent(event);
        return true;
    }
    return gamepads.endOfQueue(event, readWebPads, keyboardHolds);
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
    if (windowOpen_ && takePageChange()) followPage();
    if (!nextEvent(event)) return false;
    // F1 comes from the keyboard only through the page, which has asked the
    // browser already; a pad's F1 goes the same way.
    if ((event.kind == WindowEvent::keyDown || event.kind == WindowEvent::keyUp) && event.key == vkF1) {
        if (event.kind == WindowEvent::keyDown) toggleFullscreenByPad();
        event.kind = WindowEvent::other;
    }
    return true;
}
