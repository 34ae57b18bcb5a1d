/*
 * Opens an SDL window with an OpenGL context in steps that depend on each other: video, format,
 * window, context, projection. A step that fails returns at once and leaves what was already made
 * to the destructor.
 */
#include "gl_window.h"

#include "render/render.h"
#include "shell/sdl/sdl_window_system.h"

GLWindow::~GLWindow() {
    // The context goes before the window it was made for, and both before the video subsystem.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GLWindow::open(int width, int height, bool visible, std::string& error) {
    // The stroke font needs X, so these windows are X windows too.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "needs an X display (is DISPLAY set?): " + sdlError();
        return false;
    }
    // SDL applies OpenGL attributes when a window is created, so the format has to be requested
    // first.
    requestGameGLFormat();
    const Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow("Computer Graphics", 0, 0, width, height, flags);
    if (!window) {
        error = "cannot create a window: " + sdlError();
        return false;
    }
    // Stored before the context is made, so the destructor also frees the window if that step
    // fails.
    window_ = window;
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        error = "cannot create an OpenGL context: " + sdlError();
        return false;
    }
    // Needs a current context, which SDL_GL_CreateContext has just set.
    setProjection(width, height);
    return true;
}

void GLWindow::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }
