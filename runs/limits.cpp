/*
 * Keeps the limits in one mutable table indexed by LimitId and answers from it with a value, an
 * HTTP status or the sentence for a refused client. The getters look a row up by position through
 * entry(), while setLimit() finds it by its text name and overwrites the value, which later
 * getters, sentences and limitsTable() then show. Nothing here locks the table, so values must be
 * set before other threads read them.
 */
#include "limits.h"

#include <charconv>

namespace {

// The table. An hour at 60 frames a second is 216,000 frames; the frame limit
// leaves room for ten minutes at 1,000 (about 0.2 s of verification).
Limit limits[] = {
    {LimitId::bodyBytes, "body_bytes", 4 << 20, 413,
     "the recording is over {} bytes; this archive takes recordings up to that size", "largest request body, bytes"},
    {LimitId::frames, "frames", 600000, 413,
     "the recording has more than {} frames; this archive takes runs up to that length", "most frames in a run"},
    {LimitId::nameCharacters, "name_characters", 32, 400,
     "the name must be 1 to {} characters, with no control characters and no space at either end",
     "longest player name, characters"},
    {LimitId::submissionsPerMinute, "submissions_per_minute", 30, 429,
     "more than {} submissions from your address in a minute; wait a minute and submit again",
     "submissions one address may make in a minute"},
    {LimitId::readTimeoutSeconds, "read_timeout_seconds", 10, 408,
     "the request did not arrive within {} seconds; send it again", "time a client has to send its request"},
    {LimitId::boardPage, "board_page", 100, 400,
     "limit must be a number from 1 to {}, and offset a number from 0", "most runs on one page of the board"},
    {LimitId::waitingRuns, "waiting_runs", 64, 503,
     "{} runs are already waiting to be verified; try again in a moment", "runs waiting for verification at once"},
    {LimitId::fastestFramesPerSecond, "fastest_frames_per_second", 1000, 422,
     "the main board takes frames no shorter than 1/{} s", "main board: shortest frame, as frames a second"},
    {LimitId::slowestFramesPerSecond, "slowest_frames_per_second", 20, 422,
     "the main board takes frames no longer than 1/{} s", "main board: longest frame, as frames a second"},
};
// Checks only the number of rows. They must also stand in the order of LimitId, because entry()
// indexes by position and does not look at the id.
static_assert(sizeof limits / sizeof limits[0] == std::size_t(LimitId::count));

const Limit& entry(LimitId id) { return limits[std::size_t(id)]; }

}  // namespace

std::int64_t limit(LimitId id) { return entry(id).value; }

int refusalStatus(LimitId id) { return entry(id).status; }

std::string refusal(LimitId id) {
    std::string text = entry(id).refusal;
    const auto at = text.find("{}");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(entry(id).value));
    return text;
}

bool setLimit(const std::string& assignment, std::string& error) {
    // Without '=' the position is npos and the whole text becomes the name, so a bare known name
    // such as "frames" gets the message about its value and not the one about an unknown limit.
    const auto eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    for (Limit& l : limits) {
        if (name != l.name) continue;
        std::int64_t value = 0;
        const char* first = assignment.data() + eq + 1;
        const char* last = assignment.data() + assignment.size();
        auto [ptr, ec] = std::from_chars(first, last, value);
        // The value must be read to its last character: "10x" stops at the x, an empty value or
        // one past 64 bits sets ec, and 0 or -5 parse but fall below 1. The table is untouched in
        // these cases.
        if (eq == std::string::npos || ec != std::errc() || ptr != last || value < 1) {
            error = "--limit " + assignment + ": the value must be a whole number from 1";
            return false;
        }
        l.value = value;
        return true;
    }
    error = "--limit " + assignment + ": no such limit (kwruns --help lists them)";
    return false;
}

std::string limitsTable() {
    std::string text;
    for (const Limit& l : limits)
        text += "  " + std::string(l.name) + "=" + std::to_string(l.value) + "  " + l.about + "\n";
    return text;
}
