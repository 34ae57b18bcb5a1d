/* The reference of bench/web_bench.py: the least a page can be that draws the
 * game's kind of scene (a backdrop, the corridor, terrain, the player, critters,
 * the centre line: GL 1.1 immediate mode) through emscripten's GL emulation on
 * a WebGL context of the canvas, one frame per animation frame, with the same
 * build flags as the game. No game, no input, no page around it. */
#include <GL/gl.h>
#include <GL/glu.h>
#include <emscripten.h>
#include <emscripten/html5.h>

/* The GL emulation sets itself up on a new context when told of one. */
EM_JS(void, startGLEmulation, (int context), {
    GL.makeContextCurrent(context);
    Module.useWebGL = true;
    Browser.moduleContextCreatedCallbacks.forEach(function(created) { created(); });
    GL.makeContextCurrent(null);
});

static void rect(float left, float right, float bottom, float top) {
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, 0.0f);
    glVertex3f(left, top, 0.0f);
    glVertex3f(right, top, 0.0f);
    glVertex3f(right, bottom, 0.0f);
    glEnd();
}

/* Terrain boxes of the corridor's first screens: left, right, bottom, top. */
static const float terrain[][4] = {
    {-6.5f, 41.5f, -3.5f, -2.8f}, {-3.0f, -1.6f, -2.8f, -1.0f}, {-1.6f, 4.0f, -2.8f, -2.45f},
    {1.2f, 3.0f, 1.75f, 2.45f},   {-1.6f, 0.2f, 2.45f, 3.5f},   {4.0f, 7.0f, -1.8f, -1.2f},
    {8.0f, 10.0f, 0.5f, 1.1f},    {11.0f, 14.0f, -2.8f, -0.5f}, {15.0f, 18.0f, 1.0f, 1.6f},
    {19.0f, 23.0f, -2.8f, -1.5f},
};

static float t;

static void frame(void) {
    t += 0.016f;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.1f);
    glColor3f(0.0f, 0.7f, 0.5f);
    rect(-15.0f, 15.0f, -10.0f, 10.0f);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    rect(-6.5f, 41.5f, -3.5f, 3.5f);
    glColor3f(0.7f, 1.0f, 0.5f);
    for (unsigned i = 0; i < sizeof terrain / sizeof terrain[0]; ++i)
        rect(terrain[i][0], terrain[i][1], terrain[i][2], terrain[i][3]);
    glColor3f(0.5f, 1.0f, 1.0f);
    rect(-5.3f, -4.9f, -2.8f, -2.2f);
    glColor3f(1.0f, 1.0f, 0.5f);
    for (int i = 0; i < 2; ++i) rect(2.0f + 2 * i - t * 0.3f, 2.4f + 2 * i - t * 0.3f, -2.45f, -2.0f);
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINES);
    glVertex3f(-6.5f, 0.0f, 0.0f);
    glVertex3f(41.535f, 0.0f, 0.0f);
    glEnd();
}

int main(void) {
    const int width = 1536, height = 864;
    emscripten_set_canvas_element_size("#canvas", width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) return 1;
    startGLEmulation((int)context);
    emscripten_webgl_make_context_current(context);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)width / height, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
