#pragma once

#include <ostream>
#include <string>
#include <vector>

// One recorded call of the GL, GLU or GLUT stand-in: its name and its arguments,
// each widened exactly to double (enums and characters as their values).
struct GLCall {
    std::string name;
    std::vector<double> args;
    bool operator==(const GLCall& o) const { return name == o.name && args == o.args; }
};

void PrintTo(const GLCall& call, std::ostream* os);

// Every call since the last clearGLCalls(), in order.
extern std::vector<GLCall> glCalls;
void clearGLCalls();
// Whether the stroke font stand-in reports itself ready.
extern bool fakeStrokeFontReady;
// Whether the stroke font's character calls passed GLUT_STROKE_ROMAN.
extern bool strokeFontWasRoman;
