#include "gl.h"
#include "render.h"

void setRenderState() {
    setSmoothShading();
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);  // at equal depth the later primitive wins: draw order decides
    setPerspectiveHint();
}

void setProjection(int width, int height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is the float 0.1 widened, which is where the texts lie.
    const double aspect = double(width) / double(height);
    gluPerspective(45.0, aspect, double(0.1f), 100.0);
    noteProjection(aspect, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
