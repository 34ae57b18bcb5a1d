/*
 * Decides whether a player's name may be used and computes the two forms kept of it, the NFC text
 * and the look-alike skeleton. The text goes from UTF-8 bytes to code points, through UTF-16 for
 * ICU's normalizer, and back to UTF-8 for its spoof checker. The checks run in a fixed order and
 * the first rule broken ends them with a sentence, so a later step may rely on what the earlier
 * ones let through. Calls share nothing but one spoof checker, made when a name first gets that
 * far.
 */
#include "names.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "limits.h"

namespace {

// The next code point of well-formed UTF-8 at `at`, or -1.
std::int32_t nextCodePoint(const std::string& s, std::size_t& at) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short by the end
    // of the string fails in the loop below.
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
        // Each continuation byte adds six bits: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
        // is U+00E9.
        cp = (cp << 6) | std::int32_t(b & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
    static const std::int32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
    // `at` moves only on success. A caller that gets -1 has to stop, or it would read the same
    // byte for ever.
    at += std::size_t(length);
    return cp;
}

// Besides the control codes: the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates, which can reorder the text shown around a name.
bool control(UChar32 cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The invisible characters a name may hold: the joiners that Indic and
// Arabic scripts and emoji sequences need, and the emoji's variation selectors.
bool joinerOrSelector(UChar32 cp) {
    return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// ICU's default-ignorable property covers the joiners and selectors too, so they are taken out
// again here.
bool invisible(UChar32 cp) {
    return u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && !joinerOrSelector(cp);
}

// What is unassigned depends on the Unicode version of the ICU in use: a character newer than that
// is refused.
bool noGlyph(UChar32 cp) {
    const auto type = u_charType(cp);
    return type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
           u_hasBinaryProperty(cp, UCHAR_NONCHARACTER_CODE_POINT);
}

bool space(UChar32 cp) { return u_isUWhiteSpace(cp) || u_charType(cp) == U_SPACE_SEPARATOR; }

// "U+200B ZERO WIDTH SPACE"
std::string described(UChar32 cp) {
    // Control codes have no Unicode name, so they are described by number alone, as "U+0007".
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
    char name[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    u_charName(cp, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    return U_SUCCESS(status) && name[0] ? std::string(hex) + " " + name : hex;
}

std::u16string utf16(const std::vector<UChar32>& cps) {
    std::u16string out;
    for (UChar32 cp : cps) {
        if (cp > 0xFFFF) {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 in the same step: U+1F600
            // gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 | 0x200 = 0xDE00.
            out += char16_t(0xD7C0 + (cp >> 10));
            out += char16_t(0xDC00 | (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string utf8(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // The first call only measures. With no room to write it reports an overflow, so the status is
    // set back before the second call, which ICU would otherwise skip.
    u_strToUTF8(nullptr, 0, &length, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    std::string out(std::size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                &status);
    return U_SUCCESS(status) ? out : std::string();
}

// Measures, then writes, as utf8 does. A failure gives an empty string, which checkName refuses by
// its length rule when the form is NFC.
std::u16string normalize(const UNormalizer2* form, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* in = reinterpret_cast<const UChar*>(text.data());
    const int32_t length = unorm2_normalize(form, in, int32_t(text.size()), nullptr, 0, &status);
    std::u16string out(std::size_t(length), u'\0');
    status = U_ZERO_ERROR;
    unorm2_normalize(form, in, int32_t(text.size()), reinterpret_cast<UChar*>(out.data()), length, &status);
    return U_SUCCESS(status) ? out : std::u16string();
}

std::vector<UChar32> codePoints(const std::u16string& text) {
    std::vector<UChar32> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        UChar32 cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        out.push_back(cp);
    }
    return out;
}

struct Checker {
    USpoofChecker* spoof = nullptr;
    Checker() {
        UErrorCode status = U_ZERO_ERROR;
        spoof = uspoof_open(&status);
        uspoof_setRestrictionLevel(spoof, USPOOF_HIGHLY_RESTRICTIVE);
        // Leaves the restriction level as the one test uspoof_checkUTF8 makes; invisible
        // characters are refused by checkName itself.
        uspoof_setChecks(spoof, USPOOF_RESTRICTION_LEVEL, &status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU's spoof checker cannot start: " + std::string(u_errorName(status)));
    }
    ~Checker() { uspoof_close(spoof); }
};

// Made once; ICU's checker is safe to use from several threads once set up.
const Checker& checker() {
    // If the constructor throws, the static stays unmade and the next call tries again.
    static const Checker c;
    return c;
}

// The scripts of a name that are not shared by all (Common and Inherited
// characters, digits and punctuation, go with any), as "Latin and Cyrillic".
std::string scriptsOf(const std::vector<UChar32>& cps) {
    // The set drops repeats and sorts, so three scripts read "Cyrillic, Greek and Latin" whatever
    // their order in the name.
    std::set<std::string> names;
    for (UChar32 cp : cps) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(cp, &status);
        if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            names.insert(uscript_getName(script));
    }
    std::string out;
    std::size_t i = 0;
    for (const std::string& n : names) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += n;
        ++i;
    }
    return out;
}

NameCheck refused(std::string why) {
    NameCheck c;
    c.refusal = std::move(why);
    return c;
}

}  // namespace

NameCheck checkName(const std::string& text) {
    std::vector<UChar32> given;
    for (std::size_t at = 0; at < text.size();) {
        const std::int32_t cp = nextCodePoint(text, at);
        if (cp < 0) return refused("the name is not UTF-8 text");
        given.push_back(cp);
        // A loose bound that stops long input early. NFC may join several code points into one, so
        // the exact limit has to wait until after it: with a limit of 20, the 81st code point ends
        // the loop.
        if (given.size() > std::size_t(limit(LimitId::nameCharacters)) * 4) return refused(refusal(LimitId::nameCharacters));
    }
    for (UChar32 cp : given) {
        if (control(cp) || invisible(cp))
            return refused("the name holds an invisible or control character (" + described(cp) +
                           "); use only characters that show");
        if (noGlyph(cp))
            return refused("the name holds a character that no font shows (" + described(cp) + ")");
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const UNormalizer2* folding = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) return refused("the name cannot be checked (ICU has no normalization data)");
    // From here on the name is counted and tested in NFC: "e" followed by U+0301 is one character.
    const std::vector<UChar32> cps = codePoints(normalize(nfc, utf16(given)));
    if (cps.empty() || cps.size() > std::size_t(limit(LimitId::nameCharacters)))
        return refused(refusal(LimitId::nameCharacters));
    if (space(cps.front()) || space(cps.back()))
        return refused("the name has a space at its start or end (" +
                       described(space(cps.front()) ? cps.front() : cps.back()) + "); take it off");
    bool shows = false;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (space(cps[i]) && cps[i] != ' ')
            return refused("the name holds " + described(cps[i]) + "; put a plain space between words");
        if (cps[i] == ' ' && i > 0 && cps[i - 1] == ' ') return refused("the name has two spaces in a row; use one");
        // U+2800 is the blank braille pattern: Unicode calls it a symbol, not a space, yet it
        // shows nothing. Joiners and selectors do not count as showing either.
        if (!space(cps[i]) && !joinerOrSelector(cps[i]) && cps[i] != 0x2800) shows = true;
    }
    if (!shows) return refused("the name shows nothing; choose one that people can read");

    NameCheck c;
    c.name = utf8(utf16(cps));
    const int32_t checks = uspoof_checkUTF8(checker().spoof, c.name.data(), int32_t(c.name.size()), nullptr, &status);
    if (U_FAILURE(status)) return refused("the name cannot be checked");
    if (checks & USPOOF_RESTRICTION_LEVEL)
        return refused("the name mixes the " + scriptsOf(cps) + " scripts; write it in one script");

    // Compared by what a reader sees: compatibility forms and case folded.
    const std::string folded = utf8(normalize(folding, utf16(cps)));
    // Folding comes first because a skeleton keeps case apart: 'ADA' and 'Ada' both become 'ada'
    // here. c.name keeps the case as given.
    status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeletonUTF8(checker().spoof, 0, folded.data(), int32_t(folded.size()), nullptr, 0, &status);
    c.skeleton.assign(std::size_t(length), '\0');
    status = U_ZERO_ERROR;
    uspoof_getSkeletonUTF8(checker().spoof, 0, folded.data(), int32_t(folded.size()), c.skeleton.data(), length,
                           &status);
    if (U_FAILURE(status)) return refused("the name cannot be checked");
    // Set last: each refusal above returns a fresh NameCheck, so a half-filled one never leaves.
    c.valid = true;
    return c;
}
