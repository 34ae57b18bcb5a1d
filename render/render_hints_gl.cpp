/*
 * Sets shading and hint state that lasts in the current OpenGL context, so one must be current
 * first.
 */
#include "gl.h"
#include "render.h"

void setSmoothShading() { glShadeModel(GL_SMOOTH); }

void setPerspectiveHint() { glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); }
