#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "float_text.h"

namespace {

// A decimal: digits times ten to the power of `exponent`, digits without
// trailing zeros.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

// A whole number of any size, in 32-bit limbs from the lowest: enough to hold
// a decimal and a float's rounding bound exactly, for comparing them.
class Whole {
public:
    explicit Whole(std::uint64_t n) : limbs_{std::uint32_t(n), std::uint32_t(n >> 32)} {}
    void times(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = std::uint32_t(product);
            carry = product >> 32;
        }
        if (carry) limbs_.push_back(std::uint32_t(carry));
    }
    void timesPowerOf(std::uint32_t base, int power) {
        for (; power > 0; --power) times(base);
    }
    // Its decimal digits.
    std::string decimal() const {
        std::vector<std::uint32_t> n = limbs_;
        std::string digits;
        while (n.size() > 1 || n[0] != 0) {
            std::uint64_t rest = 0;  // n divided by 10^9, from the highest limb down
            for (std::size_t i = n.size(); i-- > 0;) {
                const std::uint64_t part = (rest << 32) | n[i];
                n[i] = std::uint32_t(part / 1000000000u);
                rest = part % 1000000000u;
            }
            while (n.size() > 1 && n.back() == 0) n.pop_back();
            std::string group = std::to_string(rest);
            if (n.size() > 1 || n[0] != 0) group.insert(0, 9 - group.size(), '0');
            digits.insert(0, group);
        }
        return digits.empty() ? "0" : digits;
    }
    // -1, 0 or 1 as this is less than, equal to or greater than `other`.
    int compare(const Whole& other) const {
        const std::size_t n = limbs_.size() > other.limbs_.size() ? limbs_.size() : other.limbs_.size();
        for (std::size_t i = n; i-- > 0;) {
            const std::uint32_t a = i < limbs_.size() ? limbs_[i] : 0, b = i < other.limbs_.size() ? other.limbs_[i] : 0;
            if (a != b) return a < b ? -1 : 1;
        }
        return 0;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// Compares digits x 10^exponent with bound x 2^twos, exactly.
int compareDecimal(Decimal d, std::uint64_t bound, int twos) {
    Whole left(d.digits), right(bound);
    // digits x 5^e x 2^e against bound x 2^twos, each power on the side where it is whole.
    if (d.exponent >= 0)
        left.timesPowerOf(5, d.exponent);
    else
        right.timesPowerOf(5, -d.exponent);
    const int shift = twos - d.exponent;  // 2^twos / 2^exponent
    if (shift >= 0)
        right.timesPowerOf(2, shift);
    else
        left.timesPowerOf(2, -shift);
    return left.compare(right);
}

// A positive, finite float as m x 2^q exactly, m below 2^24.
void binary(float value, std::uint64_t& m, int& q) {
    std::frexp(value, &q);  // value = f x 2^q, f in [0.5, 1)
    q -= 24;
    if (q < -149) q = -149;  // denormals: one step of 2^-149
    m = std::uint64_t(std::ldexp(double(value), -q));
}

// Whether the decimal reads back as `value` (positive, finite): whether it
// lies between the midpoints to the value's neighbours, a midpoint itself
// reading back as the even one of the two floats, as strtof rounds.
bool readsBackAs(Decimal d, float value) {
    int q = 0;
    std::uint64_t m = 0;
    binary(value, m, q);
    const bool even = m % 2 == 0;
    // Below a power of two (not the least exponent) the neighbour is half a step away.
    const bool lopsided = m == (1u << 23) && q > -149;
    const int low = lopsided ? compareDecimal(d, 4 * m - 1, q - 2) : compareDecimal(d, 2 * m - 1, q - 1);
    const int high = compareDecimal(d, 2 * m + 1, q - 1);
    return (low > 0 || (low == 0 && even)) && (high < 0 || (high == 0 && even));
}

// The decimal of n digits closest to `value` (positive, finite), as printf's
// "%.*e" rounds it (an exact tie to the even digits): digits from 10^(n-1) up
// to 10^n. Estimated in double arithmetic, which is off by far less than one
// in the last digit, then settled exactly: the page carries no printf.
Decimal nearest(float value, int n) {
    std::uint64_t m = 0;
    int q = 0;
    binary(value, m, q);
    // The power of ten at or below the value: estimated, then checked exactly.
    double scaled = value;
    int power = 0;
    for (; scaled >= 10; scaled /= 10) ++power;
    for (; scaled < 1; scaled *= 10) --power;
    while (compareDecimal({1, power}, m, q) > 0) --power;
    while (compareDecimal({1, power + 1}, m, q) <= 0) ++power;
    int exponent = power - (n - 1);
    std::uint64_t top = 1;  // 10^n
    for (int i = 0; i < n; ++i) top *= 10;
    double estimate = value;
    for (int i = 0; i < exponent; ++i) estimate /= 10;
    for (int i = 0; i > exponent; --i) estimate *= 10;
    std::uint64_t digits = std::uint64_t(estimate + 0.5);
    // The whole number closest to value / 10^exponent: (digits -+ 1/2) x 10^exponent against the value.
    for (;;) {
        const int below = compareDecimal({2 * digits - 1, exponent}, m, q + 1);
        if (below > 0 || (below == 0 && digits % 2 == 1)) {
            --digits;
            continue;
        }
        const int above = compareDecimal({2 * digits + 1, exponent}, m, q + 1);
        if (above < 0 || (above == 0 && digits % 2 == 1)) {
            ++digits;
            continue;
        }
        break;
    }
    if (digits == top) digits /= 10, ++exponent;  // rounded up to the next power of ten
    return {digits, exponent};
}

// The shortest decimal that reads back as `value` (positive, finite) and, of
// those as short, the closest to it. With n digits, the closest is nearest's
// (an exact tie rounded to even, as to_chars does). When it does not read
// back, it lies outside the interval of decimals that do, and then only its
// neighbour on the other side of the value can lie inside: the interval is
// lopsided at powers of two.
Decimal shortest(float value) {
    for (int n = 1; n <= 9; ++n) {
        const Decimal closest = nearest(value, n);
        const std::uint64_t digits = closest.digits;
        const int exponent = closest.exponent;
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
        // writes the exact digits. (Such a float is whole: below 2^24 a whole
        // number is a float of its own, nearer than any other.)
        std::uint64_t m = 0;
        int q = 0;
        binary(std::fabs(value), m, q);
        Whole whole(q >= 0 ? m : m >> -q);
        whole.timesPowerOf(2, q > 0 ? q : 0);
        fixed = whole.decimal();
    } else if (d.exponent == 0)
        fixed = s;
    else if (point > 0)
        fixed = s.substr(0, std::size_t(point)) + "." + s.substr(std::size_t(point));
    else
        fixed = "0." + std::string(std::size_t(-point), '0') + s;

    const int scientificExponent = point - 1;
    std::string scientific = s.substr(0, 1);
    if (n > 1) {
        // Appended in two steps: GCC 12 warns of a false overlap (-Wrestrict) in "." + string.
        scientific += '.';
        scientific.append(s, 1);
    }
    const int e = std::abs(scientificExponent);
    scientific += std::string(scientificExponent < 0 ? "e-" : "e+") + (e < 10 ? "0" : "") + std::to_string(e);

    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}
