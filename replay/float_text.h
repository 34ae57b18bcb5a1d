#pragma once

#include <cstddef>
#include <string>

// A finite float as the shortest decimal that reads back as the same float,
// written as std::to_chars writes it: fixed or scientific, whichever is
// shorter (fixed on a tie), the exponent with at least two digits.
std::string shortestFloatText(float value);

// The same, written at `out`, which has room for floatTextRoom characters;
// returns the end of what it wrote.
constexpr std::size_t floatTextRoom = 32;
char* writeShortestFloat(char* out, float value);

// The same, worked out with printf and whole-number arithmetic alone (no
// strtof, whose long double arithmetic the page would carry), for a C++
// library without a floating-point to_chars (emscripten's). The tests hold it
// against to_chars.
std::string shortestFloatTextPortable(float value);
