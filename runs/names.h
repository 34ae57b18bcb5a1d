#pragma once

#include <string>

// A player's name as people see it. Checked before it is used, and compared
// in the form it shows: NFC, with no invisible characters, no space but
// U+0020 between words, one script (Latin may go with Han and the Japanese
// kana, or with Han and Hangul, as UTS #39's highly restrictive level says),
// and compared with the names claimed by its confusable skeleton (UTS #39, as
// ICU's spoof checker computes it, of the name case-folded): 'Аda' with a
// Cyrillic A, 'ADA' and 'Ada' are one name to a reader, and so to the archive.
struct NameCheck {
    bool valid = false;
    std::string refusal;   // why not, in a sentence, when not valid
    std::string name;      // the name in NFC: what the archive keeps and shows
    std::string skeleton;  // what look-alikes share
};

NameCheck checkName(const std::string& text);
