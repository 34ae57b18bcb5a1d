#include <cmath>

#include "render.h"

bool cullBulletsOutsideView = true;

namespace {

// What the projection and the view transform show: the aspect ratio of the
// last setProjection and the scrollX of the last view transform.
double viewAspect = 0;
int viewportHeight = 1;
float viewScrollX = 0;

// Half the height that the 45 degree field of view shows at the world plane's
// depth of 10: 10 tan 22.5 degrees.
constexpr double halfHeightAtWorldPlane = 4.142135623730951;
// A box must lie this far outside the view, in world units (about 100 pixels
// at the usual window sizes), before it is left out.
constexpr double margin = 1.0;

}  // namespace

void noteProjection(double aspect, int height) {
    viewAspect = aspect;
    viewportHeight = height;
}

double viewAspectRatio() { return viewAspect; }
double worldUnitsPerPixel() { return 2 * halfHeightAtWorldPlane / double(viewportHeight); }
void noteViewTransform(float scrollX) { viewScrollX = scrollX; }

bool wellOutsideView(Rect box) {
    // A zero, infinite or undefined aspect ratio (a window of width 0) leaves
    // nothing that can be ruled out.
    if (!(viewAspect > 0) || !std::isfinite(viewAspect)) return false;
    const double halfHeight = halfHeightAtWorldPlane + margin;
    const double halfWidth = halfHeightAtWorldPlane * viewAspect + margin;
    // Eye-space x of a world x is x + scrollX. A NaN edge compares false: drawn.
    return double(box.left) + double(viewScrollX) > halfWidth ||
           double(box.right) + double(viewScrollX) < -halfWidth || double(box.bottom) > halfHeight ||
           double(box.top) < -halfHeight;
}
