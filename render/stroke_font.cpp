#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdio>

#include "gl.h"
#include "render.h"

namespace {

enum class FontState { unknown, ready, unavailable };
FontState fontState = FontState::unknown;

// freeglut ends the process when it cannot open the display, so look first.
bool displayHasGlx() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int errorBase = 0, eventBase = 0;
    const bool ok = glXQueryExtension(display, &errorBase, &eventBase);
    XCloseDisplay(display);
    return ok;
}

}  // namespace

bool initStrokeFont() {
    if (fontState == FontState::unknown) {
        if (displayHasGlx()) {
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

