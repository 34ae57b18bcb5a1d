/*
 * Formats through std::to_chars, which writes no terminator, so its end pointer sets the string's
 * length.
 */
#include <charconv>

#include "float_text.h"

std::string shortestFloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
