#include "gl.h"
#include "render.h"

void GLScene::renderState() { setRenderState(); }

void GLScene::clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void GLScene::backdrop() { drawBackdrop(); }
void GLScene::reset() { glLoadIdentity(); }
void GLScene::viewTransform(float scrollX) {
    glTranslatef(scrollX, 0.0f, -10.0f);
    noteViewTransform(scrollX);
}

// A game left running collects bullets far past the corridor's ends.
void GLScene::bullets(std::span<const KWbullet> list) {
    for (const KWbullet& b : list)
        if (!cullBulletsOutsideView || !wellOutsideView(b.bounds())) drawBullet(b);
}

void GLScene::corridor() {
    glColor3f(0.0f, 0.0f, 0.0f);
    drawRect(-6.5f, 41.5f, -3.5f, 3.5f);
}

// Ends 0.035 past the corridor's right edge.
void GLScene::centreLine() {
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINES);
    glVertex3f(-6.5f, 0.0f, 0.0f);
    glVertex3f(41.535f, 0.0f, 0.0f);
    glEnd();
}

// Both texts start on the near plane at the same eye-space point.
void GLScene::levelCompleteText() {
    glColor3f(1.0f, 1.0f, 1.0f);
    drawText("Level Complete", -0.025f, 0.0f, -0.1f, 0.05f);
}

void GLScene::gameOverText() {
    glColor3f(0.0f, 0.0f, 0.0f);
    drawText("Game Over", -0.025f, 0.0f, -0.1f, 0.05f);
}
