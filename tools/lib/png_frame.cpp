/*
 * Ties a hidden window, the OpenGL scene and the PNG writer together; open must come first, as it
 * creates the parts that scene uses and the context that save reads from.
 */
#include "png_frame.h"

#include "png_file.h"
#include "render/render.h"
#include "gl_window.h"

namespace {
constexpr int pngWidth = 1536, pngHeight = 864;
}

// Members are destroyed in reverse order, so the scene goes while the window's context still
// exists.
struct PngFrame::Parts {
    GLWindow window;
    GLScene scene;
};

// Defined here because unique_ptr needs the complete Parts to delete it.
PngFrame::PngFrame() = default;
PngFrame::~PngFrame() = default;

bool PngFrame::open(std::string& error) {
    parts_ = std::make_unique<Parts>();
    return parts_->window.open(pngWidth, pngHeight, false, error);
}

Scene* PngFrame::scene() { return &parts_->scene; }

bool PngFrame::save(const std::string& path, std::string& error) {
    return writePng(path, readBackBuffer(pngWidth, pngHeight), pngWidth, pngHeight, error);
}
