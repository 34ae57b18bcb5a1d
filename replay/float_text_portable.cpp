#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "float_text.h"

namespace {

// A decimal: digits times ten to the power of `exponent`, digits without
// trailing zeros.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

std::string textOf(Decimal d) { return std::to_string(d.digits) + "e" + std::to_string(d.exponent); }

bool readsBackAs(Decimal d, float value) { return std::strtof(textOf(d).c_str(), nullptr) == value; }

// The shortest decimal that reads back as `value` (positive, finite) and, of
// those as short, the closest to it. With n digits, printf's correctly rounded
// one is the closest (an exact tie rounded to even, as to_chars does). When it
// does not read back, it lies outside the interval of decimals that do, and
// then only its neighbour on the other side of the value can lie inside: the
// interval is lopsided at powers of two.
Decimal shortest(float value) {
    for (int n = 1; n <= 9; ++n) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.*e", n - 1, double(value));
        std::uint64_t digits = 0;
        const char* p = buffer;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits = digits * 10 + std::uint64_t(*p - '0');
        const int exponent = std::atoi(p + 1) - (n - 1);
        for (std::uint64_t d : {digits, digits - 1, digits + 1}) {
            Decimal candidate{d, exponent};
            if (d == 0 || !readsBackAs(candidate, value)) continue;
            while (candidate.digits % 10 == 0) candidate.digits /= 10, ++candidate.exponent;
            return candidate;
        }
    }
    return {0, 0};  // not reached: nine digits always read back
}

}  // namespace

std::string shortestFloatTextPortable(float value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const std::string sign = value < 0 ? "-" : "";
    const Decimal d = shortest(std::fabs(value));
    const std::string s = std::to_string(d.digits);
    const int n = int(s.size());
    const int point = n + d.exponent;  // digits before the decimal point

    std::string fixed;
    if (d.exponent > 0) {
        // The fixed form of a large whole number is as long with the float's
        // exact digits as with zeros after the shortest ones, and closer: to_chars
        // writes the exact digits.
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.0f", double(std::fabs(value)));
        fixed = buffer;
    } else if (d.exponent == 0)
        fixed = s;
    else if (point > 0)
        fixed = s.substr(0, std::size_t(point)) + "." + s.substr(std::size_t(point));
    else
        fixed = "0." + std::string(std::size_t(-point), '0') + s;

    const int scientificExponent = point - 1;
    std::string scientific = s.substr(0, 1);
    if (n > 1) scientific += "." + s.substr(1);
    const int e = std::abs(scientificExponent);
    scientific += std::string(scientificExponent < 0 ? "e-" : "e+") + (e < 10 ? "0" : "") + std::to_string(e);

    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}
