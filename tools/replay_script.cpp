/*
 * Reads a replay script line by line into a frequency and a list of steps. Each line is cut into
 * tokens, the first token picks the instruction, and a Reader turns the rest into checked numbers
 * and a key mask. The first error ends the parse, with its line number and reason handed back to
 * the caller. The key table is shared with the replay runner, which turns the mask back into
 * virtual keys.
 */
#include "replay_script.h"

#include <charconv>
#include <limits>
#include <sstream>

#include "world/keys.h"

// The position in this table is the key's bit in a mask, so reordering it changes what existing
// masks mean.
const ReplayKey replayKeys[10] = {
    {"up", vkUp},   {"down", vkDown}, {"left", vkLeft}, {"right", vkRight}, {"w", vkW},
    {"a", vkA},     {"s", vkS},       {"d", vkD},       {"ctrl", vkControl}, {"space", vkSpace},
};

namespace {

// A # ends the line even in the middle of a token. Carriage returns count as blanks, so scripts
// with CR LF line ends read the same.
std::vector<std::string> tokensOf(const std::string& line) {
    std::vector<std::string> tokens;
    std::string current;
    for (char ch : line) {
        if (ch == '#') break;
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (!current.empty()) tokens.push_back(std::move(current));
            // The string may just have been moved from, which leaves its contents unspecified;
            // clear makes it usable again.
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// Holds references to one line's tokens and to the caller's reason, so it must not outlive that
// line. Its methods fill in reason whenever they return false.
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
        auto [ptr, ec] = std::from_chars(t.data(), end, out);
        if (ec == std::errc::result_out_of_range) {
            reason = std::string(what) + " '" + t + "' is out of range";
            return false;
        }
        // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
        // caught by ptr not being at the end. A leading + is refused too.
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

    // Takes all tokens from the given one on as key names. Their order does not matter, a repeated
    // name sets the same bit again, and no names at all give mask 0, which means no keys held.
    bool keys(std::size_t from, unsigned& mask) {
        mask = 0;
        for (std::size_t i = from; i < tokens.size(); ++i) {
            unsigned bit = 0;
            for (unsigned k = 0; k < 10; ++k)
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

}  // namespace

// On failure replay may hold the steps read so far, so use it only when this returns true.
// errorLine is moved on with every line, and is therefore meaningful only after a failure.
bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason) {
    replay = Replay{};
    bool frequencySeen = false;
    std::int64_t counterTotal = 0;  // the counter's last reading must fit in 64 bits
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        errorLine = lineNo;
        const std::vector<std::string> tokens = tokensOf(line);
        // Blank and comment lines are skipped but still counted, so errorLine matches the line in
        // an editor.
        if (tokens.empty()) continue;
        Reader r{tokens, reason};
        auto fail = [&](std::string why) {
            reason = std::move(why);
            return false;
        };
        const std::string& op = tokens[0];
        if (op == "frequency") {
            if (frequencySeen) return fail("frequency given twice");
            // One frequency holds for the whole run, so it cannot change once a step exists.
            if (!replay.steps.empty()) return fail("frequency after the first frame");
            if (!r.number(1, "frequency", 1, replay.frequency)) return false;
            if (tokens.size() > 2) return fail("unexpected '" + tokens[2] + "' after frequency");
            frequencySeen = true;
        } else if (op == "frame" || op == "repeat") {
            ReplayStep step;
            std::size_t next = 1;
            // next walks over the numbers: "repeat 60 16 right" has its count in token 1, ticks in
            // 2 and keys from 3, while "frame 16 right" has ticks in 1 and keys from 2.
            if (op == "repeat" && !r.number(next++, "frame count", 1, step.frames)) return false;
            if (!r.number(next++, "tick count", 0, step.ticks)) return false;
            if (!r.keys(next, step.keyMask)) return false;
            const std::int64_t room = std::numeric_limits<std::int64_t>::max() - counterTotal;
            // Divides instead of multiplying, since the product itself could overflow. With room
            // for 100 and 30 ticks a frame, 100 / 30 is 3, so 4 frames (120 ticks) are refused.
            // Zero ticks skip the division and add nothing.
            if (step.ticks > 0 && step.frames > room / step.ticks)
                return fail("the counter would pass 2^63 - 1 ticks");
            counterTotal += step.frames * step.ticks;
            replay.steps.push_back(step);
        } else {
            return fail("unknown instruction '" + op + "'");
        }
    }
    if (in.bad()) {
        errorLine = 0;
        reason = "read error";
        return false;
    }
    return true;
}
