#pragma once

// The OpenGL, GLU and GLUT declarations the drawing code uses; render/ alone
// includes this.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/freeglut_std.h>
