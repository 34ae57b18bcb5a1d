#include <emscripten/html5.h>

#include <cmath>

#include "gl.h"
#include "glyph.h"
#include "render.h"

extern "C" {
#include "web/fg_internal.h"
extern SFG_StrokeFont fgStrokeRoman;  // freeglut's Roman stroke data
}

namespace {

// WebGL draws every line one device pixel wide: on a screen of three device
// pixels to the page's pixel a letter would be a hairline. There each stroke
// is a quad one page pixel wide instead; where a page pixel is one device
// pixel, GL's lines, as on the desktop. Half that width in font units (the
// model-view matrix's), or 0 for lines.
float strokeHalfWidth() {
    const double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 1)) return 0;
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double scale = std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2]);
    const double depth = -double(m[14]);
    if (!(scale > 0) || !(depth > 0)) return 0;
    // A device pixel at that depth: worldUnitsPerPixel is one at the world plane's depth of 10.
    return float(0.5 * ratio * worldUnitsPerPixel() * depth / 10 / scale);
}

// The segment from (x0, y0) to (x1, y1), `half` wide either way and as far
// past each end, so that the quads of a strip meet at its corners.
void strokeQuad(float x0, float y0, float x1, float y1, float half) {
    const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return;
    const float ux = dx / length * half, uy = dy / length * half;
    glVertex2f(x0 - ux - uy, y0 - uy + ux);
    glVertex2f(x0 - ux + uy, y0 - uy - ux);
    glVertex2f(x1 + ux + uy, y1 + uy - ux);
    glVertex2f(x1 + ux - uy, y1 + uy + ux);
}

}  // namespace

// As GLUT draws a stroke glyph: each strip a line strip (or its quads), then
// the matrix moved right by the glyph's advance. Characters the font lacks
// draw nothing.
void strokeGlyph(unsigned char character) {
    if (character >= fgStrokeRoman.Quantity) return;
    const SFG_StrokeChar* glyph = fgStrokeRoman.Characters[character];
    if (!glyph) return;
    const float half = strokeHalfWidth();
    for (int s = 0; s < glyph->Number; ++s) {
        const SFG_StrokeStrip& strip = glyph->Strips[s];
        if (half > 0) {
            glBegin(GL_QUADS);
            for (int v = 1; v < strip.Number; ++v)
                strokeQuad(strip.Vertices[v - 1].X, strip.Vertices[v - 1].Y, strip.Vertices[v].X,
                           strip.Vertices[v].Y, half);
        } else {
            glBegin(GL_LINE_STRIP);
            for (int v = 0; v < strip.Number; ++v) glVertex2f(strip.Vertices[v].X, strip.Vertices[v].Y);
        }
        glEnd();
    }
    glTranslatef(glyph->Right, 0.0f, 0.0f);
}
