// The shortest float texts against to_chars: the portable one (the browser
// build's) and the one the other builds write, which works most floats out
// itself and leaves the rest to to_chars. (Every one of the 2^32 bit patterns
// was held against to_chars once, in about a minute on six cores; these are
// a sample.)
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "replay/float_text.h"

namespace {

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string toChars(float f) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, f).ptr);
}

}  // namespace

TEST(FloatText, ThePortableTextIsToCharsText) {
    // Every 16411th bit pattern (260,000 floats of every magnitude), every
    // power of two with its neighbours (where the interval that reads back is
    // lopsided), denormals, and the game's own values.
    long checked = 0;
    auto check = [&](float f) {
        if (!std::isfinite(f)) return;
        const auto bits = [&] {
            std::uint32_t b;
            std::memcpy(&b, &f, sizeof b);
            return b;
        };
        const std::string expected = toChars(f);
        ASSERT_EQ(shortestFloatText(f), expected) << "bits " << std::hex << bits();
        ASSERT_EQ(shortestFloatTextPortable(f), expected) << "bits " << std::hex << bits();
        ++checked;
    };
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 16411) check(fromBits(std::uint32_t(bits)));
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (float f : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)}) {
            check(f);
            check(-f);
        }
    }
    for (float f : {0.0f, -0.0f, 1e-45f, 1e-40f, 3.4028235e38f, 0.0001f, 0.001f, 123456790.0f, 1e20f, 1e21f,
                    6.979704e-05f, -0.3499302f, 41.534f, 0.016666668f, 9.223372e+18f, 2.4903105e+19f})
        check(f);
    EXPECT_GT(checked, 250000);
    EXPECT_EQ(shortestFloatTextPortable(0.0001f), "1e-04");
    EXPECT_EQ(shortestFloatTextPortable(123456790.0f), "123456792");  // the float's own digits, as long
    EXPECT_EQ(shortestFloatTextPortable(std::ldexp(1.0f, -12)), "0.00024414062");  // a tie, to even
    EXPECT_EQ(shortestFloatTextPortable(-0.0f), "-0");
}
