#include <cmath>

#include "gl.h"
#include "render.h"

// WebGL draws every line 1 pixel wide, whatever glLineWidth says. So the 5
// pixel line is a quad: the segment widened by 2.5 pixels either way along the
// minor axis, which is how OpenGL widens a line.
void drawThickLine(float dx0, float dy0, float dx1, float dy1, float x, float y) {
    const float x0 = x + dx0, y0 = y + dy0, x1 = x + dx1, y1 = y + dy1;
    const float half = float(2.5 * worldUnitsPerPixel());
    const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
    const float ox = xMajor ? 0.0f : half, oy = xMajor ? half : 0.0f;
    glBegin(GL_QUADS);
    glVertex3f(x0 - ox, y0 - oy, 0.0f);
    glVertex3f(x0 + ox, y0 + oy, 0.0f);
    glVertex3f(x1 + ox, y1 + oy, 0.0f);
    glVertex3f(x1 - ox, y1 - oy, 0.0f);
    glEnd();
}
