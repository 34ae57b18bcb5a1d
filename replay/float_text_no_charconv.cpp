#include "float_text.h"

// Emscripten's C++ library has no floating-point to_chars.
std::string shortestFloatText(float value) { return shortestFloatTextPortable(value); }
