#include <X11/Xlib.h>

#include <cstdio>

#include "gl.h"
#include "render.h"

namespace {

enum class FontState { unknown, ready, unavailable };
FontState fontState = FontState::unknown;

// freeglut ends the process when it cannot open the X display, so look first.
// (GLX is known to work there: the game's own context exists by now. Asking
// GLX again on this connection would set up a second copy of the driver.)
bool displayOpens() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

bool initStrokeFont() {
    if (fontState == FontState::unknown) {
        if (displayOpens()) {
            // Only the stroke font is used: no GLUT window, callback or loop.
            char name[] = "kwshooter";
            char* argv[] = {name, nullptr};
            int argc = 1;
            glutInit(&argc, argv);
            fontState = FontState::ready;
        } else {
            std::fprintf(stderr,
                         "kwshooter: no X display for the stroke font; "
                         "\"Level Complete\" and \"Game Over\" will not be drawn\n");
            fontState = FontState::unavailable;
        }
    }
    return fontState == FontState::ready;
}

