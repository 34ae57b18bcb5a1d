#include <X11/Xlib.h>

#include <cstdio>

#include "gl.h"
#include "render.h"

namespace {

enum class FontState { unknown, ready, unavailable };
FontState fontState = FontState::unknown;

// freeglut ends the process when it cannot open the X display or the display
// has no GLX, so look first. The game's own context need not be on that display
// (SDL_VIDEODRIVER may name another window system). The server is asked about
// the extension directly: glXQueryExtension would set up a second copy of the
// driver.
bool fontCanStart() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int opcode = 0, event = 0, error = 0;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
    XCloseDisplay(display);
    return glx;
}

}  // namespace

bool initStrokeFont() {
    if (fontState == FontState::unknown) {
        if (fontCanStart()) {
            // Only the stroke font is used: no GLUT window, callback or loop.
            char name[] = "kwshooter";
            char* argv[] = {name, nullptr};
            int argc = 1;
            glutInit(&argc, argv);
            fontState = FontState::ready;
        } else {
            std::fprintf(stderr,
                         "kwshooter: no X display with GLX for the stroke font; "
                         "\"Level Complete\" and \"Game Over\" will not be drawn\n");
            fontState = FontState::unavailable;
        }
    }
    return fontState == FontState::ready;
}

