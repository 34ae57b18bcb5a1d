// The portable shortest float text (the browser build's) against to_chars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "replay/float_text.h"

namespace {

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

TEST(FloatText, ThePortableTextIsToCharsText) {
    // Every 16411th bit pattern (260,000 floats of every magnitude), every
    // power of two with its neighbours (where the interval that reads back is
    // lopsided), denormals, and the game's own values.
    long checked = 0;
    auto check = [&](float f) {
        if (!std::isfinite(f)) return;
        ASSERT_EQ(shortestFloatTextPortable(f), shortestFloatText(f)) << "bits " << std::hex << [&] {
            std::uint32_t b;
            std::memcpy(&b, &f, sizeof b);
            return b;
        }();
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
