/*
 * Reads replay scripts into a Replay and writes their lines back, with key masks and the world's
 * held keys converted both ways. readReplay calls parseReplay, which splits each line into tokens
 * and hands them to one ScriptBuilder, whose Reader checks numbers and key names. The first
 * failure ends the reading, and its reason goes back up to become a message with the line's
 * number.
 */
#include "replay_script.h"

#include <charconv>
#include <limits>

#include "world/keys.h"

// A key's position here is its bit in a key mask: up is 1, w is 16, space is 512. Reordering
// changes what a mask means, though not what a script's text means.
const ReplayKey replayKeys[replayKeyCount] = {
    {"up", vkUp},   {"down", vkDown}, {"left", vkLeft}, {"right", vkRight}, {"w", vkW},
    {"a", vkA},     {"s", vkS},       {"d", vkD},       {"ctrl", vkControl}, {"space", vkSpace},
};

namespace {

// A '#' ends the line even inside a word: "frame 16 up#x" gives frame, 16 and up. '\r' counts as a
// blank, so lines ending in "\r\n" read the same.
std::vector<std::string> tokensOf(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    for (char ch : line) {
        if (ch == '#') break;
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before the next
            // token.
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

struct Reader {
    const std::vector<std::string>& tokens;
    std::string& reason;

    // tokens[i] as an integer of at least `minimum`.
    bool number(std::size_t i, const char* what, std::int64_t minimum, std::int64_t& out) {
        if (i >= tokens.size()) {
            reason = std::string("missing ") + what;
            return false;
        }
        const std::string& t = tokens[i];
        const char* end = t.data() + t.size();
        // Parsing stops at the first character that fits no number, so "16x" yields 16 with ptr
        // short of the end and is refused below. `out` can hold a refused value, which is why add
        // reads into locals.
        auto [ptr, ec] = std::from_chars(t.data(), end, out);
        if (ec == std::errc::result_out_of_range) {
            reason = std::string(what) + " '" + t + "' is out of range";
            return false;
        }
        if (ec != std::errc() || ptr != end) {
            reason = std::string(what) + " '" + t + "' is not an integer";
            return false;
        }
        if (out < minimum) {
            reason = std::string(what) + " '" + t + "' must be at least " + std::to_string(minimum);
            return false;
        }
        return true;
    }

    // No key names at all give mask 0, and a key named twice sets the same bit once: "up w up"
    // gives 17.
    bool keys(std::size_t from, unsigned& mask) {
        mask = 0;
        for (std::size_t i = from; i < tokens.size(); ++i) {
            unsigned bit = 0;
            for (unsigned k = 0; k < replayKeyCount; ++k)
                if (tokens[i] == replayKeys[k].name) bit = 1u << k;
            if (bit == 0) {
                reason = "unknown key '" + tokens[i] + "'";
                return false;
            }
            mask |= bit;
        }
        return true;
    }
};

// One instruction line after another, each checked before it changes the script.
struct ScriptBuilder {
    Replay& replay;
    bool frequencySeen = false;
    std::int64_t counterTotal = 0;  // the counter's last reading must fit in 64 bits

    // Needs at least one token, which parseReplay ensures by skipping blank and comment lines.
    bool add(const std::vector<std::string>& tokens, std::string& reason) {
        Reader r{tokens, reason};
        auto fail = [&](std::string why) {
            reason = std::move(why);
            return false;
        };
        const std::string& op = tokens[0];
        if (op == "frequency") {
            if (frequencySeen) return fail("frequency given twice");
            if (!replay.steps.empty()) return fail("frequency after the first frame");
            std::int64_t frequency = 0;
            if (!r.number(1, "frequency", 1, frequency)) return false;
            if (tokens.size() > 2) return fail("unexpected '" + tokens[2] + "' after frequency");
            replay.frequency = frequency;
            frequencySeen = true;
        } else if (op == "frame" || op == "repeat") {
            ReplayStep step;
            std::size_t next = 1;
            // `next` moves past the frame count only for repeat: the ticks are token 1 of "frame
            // 16 up" but token 2 of "repeat 3 16 up". A frame line keeps ReplayStep's own frame
            // count.
            if (op == "repeat" && !r.number(next++, "frame count", 1, step.frames)) return false;
            if (!r.number(next++, "tick count", 0, step.ticks)) return false;
            if (!r.keys(next, step.keyMask)) return false;
            const std::int64_t room = std::numeric_limits<std::int64_t>::max() - counterTotal;
            // Divides instead of multiplying, as the product itself could overflow: with room for
            // 100 ticks, 30 a frame allows 100 / 30 = 3 frames, and 4 are refused. Zero ticks skip
            // the division and add nothing to the counter.
            if (step.ticks > 0 && step.frames > room / step.ticks)
                return fail("the counter would pass 2^63 - 1 ticks");
            counterTotal += step.frames * step.ticks;
            replay.steps.push_back(step);
        } else {
            return fail("unknown instruction '" + op + "'");
        }
        return true;
    }
};

}  // namespace

// On false, `replay` still holds the steps read before the failing line. Text without instructions
// succeeds with no steps, so a caller that needs frames checks for them, as Ghost::workOut does.
bool parseReplay(std::string_view text, Replay& replay, int& errorLine, std::string& reason, bool& unfinished) {
    replay = Replay{};
    unfinished = false;
    ScriptBuilder script{replay};
    // A UTF-8 byte-order mark, as Notepad puts before a file it saves, is no
    // part of the first line.
    const std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::size_t at = text.substr(0, byteOrderMark.size()) == byteOrderMark ? byteOrderMark.size() : 0;
    for (int lineNo = 1; at < text.size(); ++lineNo) {
        errorLine = lineNo;
        const std::size_t newline = text.find('\n', at);
        const bool last = newline == std::string_view::npos;  // and without its newline
        const std::string_view line = text.substr(at, last ? std::string_view::npos : newline - at);
        at = last ? text.size() : newline + 1;
        const std::vector<std::string> tokens = tokensOf(line);
        if (tokens.empty()) continue;
        if (!script.add(tokens, reason)) {
            // Only the very last line can lack its newline. One that does not
            // read either is what a recording cut off in the middle of a line
            // leaves: left out.
            if (last) {
                // "frame 16\nfra" ends here with one step kept. errorLine stays at 2 for
                // readReplay's note.
                unfinished = true;
                reason.clear();
                return true;
            }
            return false;
        }
    }
    return true;
}

std::string replayMessage(int errorLine, const std::string& reason) {
    // Lines count from 1, so 0 marks a failure that belongs to no line.
    if (errorLine == 0) return "cannot read the script: " + reason;
    return "line " + std::to_string(errorLine) + ": " + reason;
}

// The result alone says whether the replay was read: `message` may also be set on true, as a note
// about the line left out.
bool readReplay(std::string_view text, Replay& replay, std::string& message) {
    int errorLine = 0;
    std::string reason;
    bool unfinished = false;
    message.clear();
    if (!parseReplay(text, replay, errorLine, reason, unfinished)) {
        message = replayMessage(errorLine, reason);
        return false;
    }
    if (unfinished) message = "line " + std::to_string(errorLine) + ": an unfinished last line, left out";
    return true;
}

// Held keys outside the table are dropped, so a recorded line names replay keys only.
unsigned replayKeyMask(const VirtualKeys& held) {
    unsigned mask = 0;
    for (unsigned k = 0; k < replayKeyCount; ++k)
        if (held[std::size_t(replayKeys[k].virtualKey)]) mask |= 1u << k;
    return mask;
}

VirtualKeys replayKeysHeld(unsigned keyMask) {
    VirtualKeys held;
    for (unsigned k = 0; k < replayKeyCount; ++k)
        if (keyMask & (1u << k)) held.set(std::size_t(replayKeys[k].virtualKey));
    return held;
}

std::string replayFrequencyLine(std::int64_t frequency) { return "frequency " + std::to_string(frequency) + "\n"; }

// The inverse of ScriptBuilder::add for one step: 1 frame of 16 ticks with mask 17 gives "frame 16
// up w", and 3 frames without keys give "repeat 3 16". The closing newline matters, since
// parseReplay treats a last line without one as possibly cut off.
std::string replayStepLine(const ReplayStep& step) {
    std::string line = step.frames == 1 ? "frame " : "repeat " + std::to_string(step.frames) + " ";
    line += std::to_string(step.ticks);
    for (unsigned k = 0; k < replayKeyCount; ++k)
        if (step.keyMask & (1u << k)) {
            line += ' ';
            line += replayKeys[k].name;
        }
    line += '\n';
    return line;
}
