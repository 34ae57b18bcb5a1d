#include "gl.h"
#include "render.h"

void drawRect(float left, float right, float bottom, float top) {
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, 0.0f);
    glVertex3f(left, top, 0.0f);
    glVertex3f(right, top, 0.0f);
    glVertex3f(right, bottom, 0.0f);
    glEnd();
}

// The same corners in the same order as drawRect's, each a float sum.
void drawOffsetRect(float dx0, float dy0, float dx1, float dy1, float x, float y) {
    drawRect(x + dx0, x + dx1, y + dy0, y + dy1);
}

void drawBackdrop() {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.1f);  // just behind the world plane, fixed on the screen
    glColor3f(0.0f, 0.7f, 0.5f);
    drawRect(-15.0f, 15.0f, -10.0f, 10.0f);
}
