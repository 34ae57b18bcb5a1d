// bare_window [--quad]: the least an SDL2 + OpenGL program can be at the game's
// window size: a window, a context, and glClear and a buffer swap until it is
// closed; with --quad, also one coloured quad a frame (the least drawing, which
// in a software renderer has a cost of its own). The yardsticks for the game's
// start-up time and memory.
#include <GL/gl.h>
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
    const bool quad = argc > 1 && std::strcmp(argv[1], "--quad") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1536, 864, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (quad) {
            glColor3f(1, 1, 0.5f);
            glBegin(GL_QUADS);
            glVertex3f(-0.5f, -0.5f, 0), glVertex3f(-0.5f, 0.5f, 0), glVertex3f(0.5f, 0.5f, 0), glVertex3f(0.5f, -0.5f, 0);
            glEnd();
        }
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
