// kwsim built with the world alone (no SDL or OpenGL): --png is not available.
#include "png_frame.h"

struct PngFrame::Parts {};

PngFrame::PngFrame() = default;
PngFrame::~PngFrame() = default;

bool PngFrame::open(std::string& error) {
    error = "this kwsim was built without drawing (a world-only build)";
    return false;
}

Scene* PngFrame::scene() { return nullptr; }
bool PngFrame::save(const std::string&, std::string&) { return false; }
