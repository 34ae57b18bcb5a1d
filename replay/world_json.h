#pragma once

#include <string>

// One JSON line (without the newline) describing the whole world after a frame.
std::string worldStateJson(long long frame, float dt, bool levelComplete, bool gameOver);

// Appends a float as the shortest decimal that reads back as the same float;
// a non-finite one as the string "inf", "-inf" or "nan".
void appendFloat(std::string& out, float value);
