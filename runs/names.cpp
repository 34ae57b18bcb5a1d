/*
 * Checks a player name by decoding it as UTF-8 one code point at a time. validName() refuses the
 * name at the first malformed sequence, control code or character past the limit, and
 * nextCodePoint() moves the position only when it has read a whole code point.
 */
#include "names.h"

#include <cstdint>

#include "limits.h"

namespace {

// The next code point of well-formed UTF-8 at `at`, or -1.
std::int32_t nextCodePoint(const std::string& s, std::size_t& at) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short is refused
    // by the mask check below.
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned b0 = byte(at);
    int length;
    std::int32_t cp;
    if (b0 < 0x80) {
        length = 1, cp = std::int32_t(b0);
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = std::int32_t(b0 & 0x1F);
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = std::int32_t(b0 & 0x0F);
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = std::int32_t(b0 & 0x07);
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned b = byte(at + std::size_t(i));
        if ((b & 0xC0) != 0x80) return -1;
        // C3 A9 gives 3 from the first byte, then (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | std::int32_t(b & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
    static const std::int32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
    at += std::size_t(length);
    return cp;
}

bool control(std::int32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

bool validName(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    std::int64_t characters = 0;
    for (std::size_t at = 0; at < name.size();) {
        const std::int32_t cp = nextCodePoint(name, at);
        if (cp < 0 || control(cp)) return false;
        // Counts code points, not bytes, so 32 two-byte letters fit a limit of 32.
        if (++characters > limit(LimitId::nameCharacters)) return false;
    }
    return true;
}
