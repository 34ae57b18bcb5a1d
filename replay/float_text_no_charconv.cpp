#include <cstring>

#include "float_text.h"

// Emscripten's C++ library has no floating-point to_chars.
std::string shortestFloatText(float value) { return shortestFloatTextPortable(value); }

char* writeShortestFloat(char* out, float value) {
    const std::string text = shortestFloatTextPortable(value);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}
