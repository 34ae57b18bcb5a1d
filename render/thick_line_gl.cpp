#include "gl.h"
#include "render.h"

void drawThickLine(float dx0, float dy0, float dx1, float dy1, float x, float y) {
    glLineWidth(5.0f);
    glBegin(GL_LINES);
    glVertex3f(x + dx0, y + dy0, 0.0f);
    glVertex3f(x + dx1, y + dy1, 0.0f);
    glEnd();
    glLineWidth(1.0f);  // everything else is drawn one pixel wide
}
