/*
 * Copies the back buffer out of OpenGL and flips it, since glReadPixels returns the bottom row
 * first.
 */
#include <cstring>

#include "gl.h"
#include "render.h"

std::vector<unsigned char> readBackBuffer(int width, int height) {
    const std::size_t row = std::size_t(width) * 3;
    std::vector<unsigned char> bottomUp(row * std::size_t(height));
    // With the default alignment of 4, a width of 5 would pad each 15-byte row to 16 and break the
    // row arithmetic below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[std::size_t(y) * row], &bottomUp[std::size_t(height - 1 - y) * row], row);
    return topDown;
}
