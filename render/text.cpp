#include "gl.h"
#include "glyph.h"
#include "render.h"

void drawText(const char* text, float x, float y, float z, float scale) {
    // The font library starts with the first text: a player who never sees one
    // never waits for it.
    if (!initStrokeFont()) return;
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(x, y, z);
    glScalef(scale, scale, scale);
    glScalef(0.0015f, 0.0015f, 0.0015f);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        strokeGlyph(*c);  // advances the matrix past the glyph
    glPopMatrix();
}
