#include "gl.h"
#include "render.h"

// On Windows freeglut starts without a display to look for; it must start
// before the first stroke, or it ends the process. Once per process.
bool initStrokeFont() {
    static bool ready = false;
    if (!ready) {
        char name[] = "kwshooter";
        char* argv[] = {name, nullptr};
        int argc = 1;
        glutInit(&argc, argv);
        ready = true;
    }
    return true;
}
