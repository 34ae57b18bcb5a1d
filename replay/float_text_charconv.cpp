#include <charconv>
#include <cstdint>
#include <cstring>

#include "float_text.h"

// std::to_chars's shortest text, worked out the same way for the floats the
// world prints most (magnitudes between about 1e-30 and 1e9, a decimal
// exponent of zero or below) by Ryu's digit rule in exact 128-bit integer
// arithmetic rather than through its tables, which libstdc++'s to_chars
// reaches through several layers a call. The rest go to to_chars itself. The
// tests hold both against to_chars for every float.
namespace {

__extension__ typedef unsigned __int128 u128;  // GCC and Clang, on every target that has to_chars here

// The digits of the shortest decimal and its power of ten.
struct Decimal {
    std::uint32_t digits;
    int exponent;
};

// The powers of a base up to the 43rd, worked out by the compiler.
struct Powers {
    u128 of[44];
    constexpr explicit Powers(unsigned base) : of{} {
        of[0] = 1;
        for (int i = 1; i < 44; ++i) of[i] = of[i - 1] * base;
    }
};
constexpr Powers fives(5), tens(10);

// floor(m * 2^e2 / 10^e10) and whether the division is exact; false when the
// numbers would not fit 128 bits.
bool scaled(std::uint32_t m, int e2, int e10, std::uint64_t& floorOut, bool& exact) {
    u128 q;
    if (e10 >= 0) {
        if (e2 < 0 || e2 > 100 || e10 > 38) return false;
        const u128 n = u128(m) << e2, d = tens.of[e10];
        q = n / d;
        exact = n % d == 0;
    } else {
        if (-e10 > 43) return false;
        const u128 n = u128(m) * fives.of[-e10];  // m * 10^-e10 / 2^-e10
        const int shift = e2 - e10;
        if (shift >= 0) {
            if (shift >= 127 || (n >> (127 - shift)) != 0) return false;
            q = n << shift;
            exact = true;
        } else {
            if (-shift > 127) return false;
            q = n >> -shift;
            exact = (n & ((u128(1) << -shift) - 1)) == 0;
        }
    }
    if (q >> 63) return false;
    floorOut = std::uint64_t(q);
    return true;
}

// Ryu's shortest digits of a finite, nonzero float's magnitude; false where
// the arithmetic above does not reach.
bool shortest(std::uint32_t bits, Decimal& out) {
    const std::uint32_t ieeeMantissa = bits & 0x7fffffu, ieeeExponent = (bits >> 23) & 0xffu;
    int e2;
    std::uint32_t m2;
    if (ieeeExponent == 0) {
        e2 = 1 - 127 - 23 - 2;
        m2 = ieeeMantissa;
    } else {
        e2 = int(ieeeExponent) - 127 - 23 - 2;
        m2 = ieeeMantissa | (1u << 23);
    }
    const bool acceptBounds = (m2 & 1) == 0;
    const std::uint32_t mv = 4 * m2, mp = 4 * m2 + 2;
    const std::uint32_t mmShift = ieeeMantissa != 0 || ieeeExponent <= 1;
    const std::uint32_t mm = 4 * m2 - 1 - mmShift;

    // The decimal exponent Ryu starts from.
    const int e10 = e2 >= 0 ? int((std::uint32_t(e2) * 78913) >> 18) : int((std::uint32_t(-e2) * 732923) >> 20) + e2;

    // The interval's ends at that exponent, the value one digit finer (for
    // the first removed digit), and whether each is exact. Most of the
    // world's values (between about 1e-5 and 1e7) need only 64 bits: each is
    // m * 5^-e10 shifted right.
    std::uint64_t vp, vm, vrFine;
    bool pExact, mExact, rFineExact;
    const int shift = e10 - e2;
    if (e2 < 0 && e10 < 0 && -e10 <= 13 && shift > 0 && shift < 64) {
        const std::uint64_t five = std::uint64_t(fives.of[-e10]), mask = (std::uint64_t(1) << shift) - 1;
        const std::uint64_t np = mp * five, nm = mm * five, nr = std::uint64_t(mv) * five * 10;
        vp = np >> shift;
        vm = nm >> shift;
        vrFine = nr >> shift;
        pExact = (np & mask) == 0;
        mExact = (nm & mask) == 0;
        rFineExact = (nr & mask) == 0;
    } else if (!scaled(mp, e2, e10, vp, pExact) || !scaled(mm, e2, e10, vm, mExact) ||
               !scaled(mv, e2, e10 - 1, vrFine, rFineExact)) {
        return false;
    }
    std::uint64_t vr = vrFine / 10;
    int lastRemovedDigit = int(vrFine % 10);
    bool vrIsTrailingZeros = rFineExact;
    bool vmIsTrailingZeros = acceptBounds && mExact;
    if (!acceptBounds && pExact) --vp;

    int removed = 0;
    while (vp / 10 > vm / 10) {
        vmIsTrailingZeros &= vm % 10 == 0;
        vrIsTrailingZeros &= lastRemovedDigit == 0;
        lastRemovedDigit = int(vr % 10);
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
    }
    if (vmIsTrailingZeros) {
        while (vm % 10 == 0) {
            vrIsTrailingZeros &= lastRemovedDigit == 0;
            lastRemovedDigit = int(vr % 10);
            vr /= 10;
            vp /= 10;
            vm /= 10;
            ++removed;
        }
    }
    if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4;  // round half to even
    const std::uint64_t digits = vr + ((vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5);
    if (digits >= 1000000000u) return false;
    out.digits = std::uint32_t(digits);
    out.exponent = e10 + removed;
    return true;
}

int digitCount(std::uint32_t n) {
    return n < 100000 ? (n < 100 ? (n < 10 ? 1 : 2) : n < 1000 ? 3 : n < 10000 ? 4 : 5)
                      : (n < 10000000 ? (n < 1000000 ? 6 : 7) : n < 100000000 ? 8 : 9);
}

// "00" to "99", for writing digits two at a time.
struct DigitPairs {
    char of[200];
    constexpr DigitPairs() : of{} {
        for (int i = 0; i < 100; ++i) of[2 * i] = char('0' + i / 10), of[2 * i + 1] = char('0' + i % 10);
    }
};
constexpr DigitPairs pairs;

// Writes the n digits of `digits` at `at`, two at a time from the right.
void writeDigits(char* at, std::uint32_t digits, int n) {
    while (n >= 2) {
        std::memcpy(at + n - 2, pairs.of + 2 * (digits % 100), 2);
        digits /= 100;
        n -= 2;
    }
    if (n == 1) at[0] = char('0' + digits);
}

// The text of sign * digits * 10^exponent, for an exponent of zero or below
// and digits that do not end in 0: fixed or scientific, whichever is
// shorter, fixed on a tie, as to_chars writes them. Put together in a local
// buffer by moves of fixed sizes, then copied out whole: no text is longer
// than 15 characters.
char* writeDecimal(char* out, bool negative, Decimal d) {
    char text[32];
    char* const p = text + negative;
    text[0] = '-';
    const int n = digitCount(d.digits);
    const int fraction = -d.exponent;  // digits after the point in fixed
    const int fixedLength = fraction == 0 ? n : fraction < n ? n + 1 : 2 + fraction;
    const int sciExponent = d.exponent + n - 1;
    const int sciExponentAbs = sciExponent < 0 ? -sciExponent : sciExponent;
    const int scientificLength = n + (n > 1) + 2 + (sciExponentAbs >= 100 ? 3 : 2);
    int length;
    if (fixedLength <= scientificLength) {
        length = fixedLength;
        if (fraction == 0) {
            writeDigits(p, d.digits, n);
        } else if (fraction < n) {
            // The digits, then the fraction (at most 8 of them) one place on.
            writeDigits(p, d.digits, n);
            std::memmove(p + (n - fraction) + 1, p + (n - fraction), 8);
            p[n - fraction] = '.';
        } else {
            std::memcpy(p, "0.0000000000000000", 16);
            writeDigits(p + 2 + (fraction - n), d.digits, n);
        }
    } else {
        length = scientificLength;
        writeDigits(p + 1, d.digits, n);
        p[0] = p[1];
        int at = 1;
        if (n > 1) p[1] = '.', at = n + 1;
        p[at] = 'e';
        p[at + 1] = sciExponent < 0 ? '-' : '+';
        at += 2;
        if (sciExponentAbs >= 100) p[at++] = char('0' + sciExponentAbs / 100);
        std::memcpy(p + at, pairs.of + 2 * (sciExponentAbs % 100), 2);
    }
    std::memcpy(out, text, 16);
    return out + negative + length;
}

}  // namespace

char* writeShortestFloat(char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Decimal d;
    // Zero, infinities and NaN, and a decimal exponent above zero (where
    // to_chars's fixed form writes the float's own digits), to to_chars.
    if ((bits & 0x7fffffffu) != 0 && ((bits >> 23) & 0xffu) != 0xffu && shortest(bits & 0x7fffffffu, d) &&
        d.exponent <= 0 && d.digits % 10 != 0)
        return writeDecimal(out, bits >> 31, d);
    return std::to_chars(out, out + floatTextRoom, value).ptr;
}

std::string shortestFloatText(float value) {
    char buffer[floatTextRoom];
    return std::string(buffer, writeShortestFloat(buffer, value));
}
