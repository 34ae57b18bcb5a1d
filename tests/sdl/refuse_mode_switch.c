/* Preloaded into the game by a test: the X server's display-mode switch fails,
 * as on a display that lists a mode it then refuses. */
#include <X11/extensions/Xrandr.h>

Status XRRSetCrtcConfig(Display* display, XRRScreenResources* resources, RRCrtc crtc, Time timestamp, int x, int y,
                        RRMode mode, Rotation rotation, RROutput* outputs, int noutputs) {
    (void)display, (void)resources, (void)crtc, (void)timestamp, (void)x, (void)y;
    (void)mode, (void)rotation, (void)outputs, (void)noutputs;
    return RRSetConfigFailed;
}
