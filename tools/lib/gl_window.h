#pragma once

#include <string>

// A window with the game's kind of OpenGL context, for tools and tests that draw
// frames outside the game's own loop (kwsim --png, the pixel tests, benchmarks).
class GLWindow {
public:
    ~GLWindow();
    // Needs an X display. On failure returns false with the reason in error.
    bool open(int width, int height, bool visible, std::string& error);
    void swap();

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
};
