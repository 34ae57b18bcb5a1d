// A recording stand-in for the OpenGL, GLU and GLUT entry points the game uses,
// linked into the call-level tests in place of the real libraries.
#include "fake_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/freeglut_std.h>

#include <cstdio>

#include "render/render.h"

// Calls from all the entry points below, in the order made; they pile up until clearGLCalls.
std::vector<GLCall> glCalls;
bool fakeStrokeFontReady = true;
// Only ever turned false here, and clearGLCalls leaves it alone, so one wrong font shows until a
// test sets it true again.
bool strokeFontWasRoman = true;

void clearGLCalls() { glCalls.clear(); }

// GoogleTest finds this overload by its signature and prints calls readably when a comparison
// fails.
void PrintTo(const GLCall& call, std::ostream* os) {
    *os << call.name << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        char buffer[40];
        // 17 significant digits tell any two different doubles apart: 0.1f, widened, prints as
        // 0.10000000149011612.
        std::snprintf(buffer, sizeof buffer, "%.17g", call.args[i]);
        *os << (i ? ", " : "") << buffer;
    }
    *os << ")";
}

namespace {
// A double holds 32-bit integers and floats exactly, so one argument type serves every call.
void record(const char* name, std::vector<double> args = {}) { glCalls.push_back({name, std::move(args)}); }
}  // namespace

// Where freeglut's header defines GLUT_STROKE_ROMAN as this variable's address, the null value
// does not matter.
void* glutStrokeRoman = nullptr;

extern "C" {
// Integer arguments need the explicit double(), since braces reject a narrowing conversion; floats
// widen without it.
void glShadeModel(GLenum mode) { record("glShadeModel", {double(mode)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { record("glClearColor", {r, g, b, a}); }
void glClearDepth(GLclampd depth) { record("glClearDepth", {depth}); }
void glEnable(GLenum cap) { record("glEnable", {double(cap)}); }
void glDepthFunc(GLenum func) { record("glDepthFunc", {double(func)}); }
void glHint(GLenum target, GLenum mode) { record("glHint", {double(target), double(mode)}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { record("glViewport", {double(x), double(y), double(w), double(h)}); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", {double(mode)}); }
void glLoadIdentity() { record("glLoadIdentity"); }
void glClear(GLbitfield mask) { record("glClear", {double(mask)}); }
void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
void glEnd() { record("glEnd"); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record("glColor3f", {r, g, b}); }
void glLineWidth(GLfloat width) { record("glLineWidth", {width}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { record("glScalef", {x, y, z}); }
void glPushMatrix() { record("glPushMatrix"); }
void glPopMatrix() { record("glPopMatrix"); }
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}
void glutStrokeCharacter(void* font, int character) {
    // The font is a pointer and does not fit the numeric arguments, so a flag records a mismatch
    // and the call is logged either way.
    if (font != GLUT_STROKE_ROMAN) strokeFontWasRoman = false;
    record("glutStrokeCharacter", {double(character)});
}
}

// The real one opens the X display and starts freeglut.
bool initStrokeFont() { return fakeStrokeFontReady; }
