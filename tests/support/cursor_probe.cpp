// cursor_probe: prints "hidden" when the X cursor shown now is fully
// transparent (as over a window that hides it), "visible" otherwise.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor_probe: no X display\n");
        return 2;
    }
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor) {
        std::fprintf(stderr, "cursor_probe: no cursor image\n");
        return 2;
    }
    bool visible = false;
    for (int i = 0; i < cursor->width * cursor->height; ++i)
        if ((cursor->pixels[i] >> 24) & 0xff) visible = true;
    std::printf("%s\n", visible ? "visible" : "hidden");
    XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
