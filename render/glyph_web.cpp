#include "gl.h"
#include "glyph.h"

extern "C" {
#include "web/fg_internal.h"
extern SFG_StrokeFont fgStrokeRoman;  // freeglut's Roman stroke data
}

// As GLUT draws a stroke glyph: each strip a line strip, then the matrix moved
// right by the glyph's advance. Characters the font lacks draw nothing.
void strokeGlyph(unsigned char character) {
    if (character >= fgStrokeRoman.Quantity) return;
    const SFG_StrokeChar* glyph = fgStrokeRoman.Characters[character];
    if (!glyph) return;
    for (int s = 0; s < glyph->Number; ++s) {
        const SFG_StrokeStrip& strip = glyph->Strips[s];
        glBegin(GL_LINE_STRIP);
        for (int v = 0; v < strip.Number; ++v) glVertex2f(strip.Vertices[v].X, strip.Vertices[v].Y);
        glEnd();
    }
    glTranslatef(glyph->Right, 0.0f, 0.0f);
}
