#pragma once

#include <string>
#include <vector>

// Writes rows of RGB bytes, top row first, as a PNG file. On failure returns
// false with the reason in error.
bool writePng(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height,
              std::string& error);
