#pragma once

#include <memory>
#include <string>

class Scene;

// kwsim --png: a hidden window of the game's size on a 1920x1080 screen, the
// game's OpenGL scene to draw into it, and the drawn frame saved as a PNG.
class PngFrame {
public:
    PngFrame();
    ~PngFrame();
    bool open(std::string& error);
    Scene* scene();
    bool save(const std::string& path, std::string& error);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
