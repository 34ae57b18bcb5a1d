/*
 * Keeps the archive's adjustable limits in one table that serves enforcement, the wording of
 * refusals and the command line alike. Lookups by LimitId go through entry(), which takes the id
 * as the row's index, while setLimit finds a row by its text name and overwrites its value.
 * Messages are filled in when asked for, so they quote the value in force, not the default.
 * limitAssignments writes the table out in the form setLimit reads, which is how verifier
 * processes get the server's values. The table is shared, changeable state without a lock, so
 * changes belong before other threads read it.
 */
#include "limits.h"

#include "whole_number.h"

namespace {

// The table. The figures behind each value are in the README ("The limits").
Limit limits[] = {
    {LimitId::bodyBytes, "body_bytes", 4 << 20, 413,
     "the recording is over {} bytes; this archive takes recordings up to that size", "largest request body, bytes"},
    {LimitId::frames, "frames", 600000, 413,
     "the run is not decided (Level Complete, or the player's death) within {} frames; this archive takes runs "
     "up to that length",
     "most frames verified in a run"},
    {LimitId::work, "work", 250000000, 413,
     "the run asks more than {} object-frames of the world (its player, critters and bullets, summed over its "
     "frames) before it is decided; this archive verifies runs up to that",
     "most object-frames verified in a run"},
    {LimitId::nameCharacters, "name_characters", 32, 400,
     "the name must be 1 to {} characters, with no control or invisible characters and no space at either end",
     "longest player name, characters"},
    {LimitId::submissionsPerMinute, "submissions_per_minute", 30, 429,
     "more than {} submissions from your address in a minute; wait a minute and submit again",
     "submissions one address may make in a minute"},
    {LimitId::requestSeconds, "request_seconds", 10, 408,
     "the request did not arrive whole within {} seconds of its first byte; send it again",
     "time a client has to send a whole request"},
    {LimitId::idleSeconds, "idle_seconds", 5, 408,
     "the connection sent nothing for {} seconds", "time an open connection may wait before its next request"},
    {LimitId::headerBytes, "header_bytes", 8192, 431,
     "the request's line and headers are over {} bytes; send fewer or shorter headers",
     "largest request line and headers, bytes"},
    {LimitId::connections, "connections", 1000, 503,
     "the archive has {} connections open, as many as it takes; try again in a moment", "connections open at once"},
    {LimitId::connectionsPerAddress, "connections_per_address", 16, 429,
     "your address has {} connections open to the archive, as many as it takes from one address; close one and "
     "try again",
     "connections open at once from one address"},
    {LimitId::bodiesBytes, "bodies_bytes", 256 << 20, 503,
     "the archive is taking in {} bytes of recordings at once, as many as it holds; try again in a moment",
     "bytes of request bodies held at once"},
    {LimitId::boardPage, "board_page", 100, 400,
     "limit must be a number from 1 to {}", "most runs on one page of the board"},
    {LimitId::boardOffset, "board_offset", 1000, 400,
     "offset must be a number from 0 to {}; page further with after=NEXT, the next field of the page before",
     "largest offset into the board (deeper pages go by after=)"},
    {LimitId::waitingRuns, "waiting_runs", 64, 503,
     "{} runs are already waiting to be verified; try again in a moment", "runs waiting for verification at once"},
    {LimitId::waitingPerAddress, "waiting_per_address", 4, 429,
     "{} runs from your address are already waiting to be verified; wait for their answers, then submit again",
     "runs one address may have waiting for verification"},
    {LimitId::verifySeconds, "verify_seconds", 20, 422,
     "verifying the run took longer than {} seconds, so this archive cannot rank it",
     "time one verification may take before it is stopped"},
    {LimitId::fastestFramesPerSecond, "fastest_frames_per_second", 1000, 422,
     "the main board takes frames no shorter than 1/{} s", "main board: shortest frame, as frames a second"},
    {LimitId::slowestFramesPerSecond, "slowest_frames_per_second", 20, 422,
     "the main board takes frames no longer than 1/{} s", "main board: longest frame, as frames a second"},
    {LimitId::longestFrameMs, "longest_frame_ms", 250, 422,
     "the main board takes no frame longer than {} ms", "main board: longest frame of all, even one, in ms"},
    {LimitId::outsideBandPercent, "outside_band_percent", 2, 422,
     "the main board takes at most {} % of a run's frames after the first outside its frame times",
     "main board: frames after the first outside its frame times, in percent at most"},
    {LimitId::moderatedPlaces, "moderated_places", 10, 0,
     "a run that would enter the main board's first {} waits for a moderator",
     "main board: places a moderator approves (with --admin-token-file)"},
    // The plausibility report's thresholds: a run past one waits for a moderator.
    {LimitId::reportSameFramesPercent, "report_same_frames_percent", 90, 0,
     "a machine's counter gives frames of a few different lengths, not {} % of one",
     "report: share of frames of exactly one length a moderator looks at, in percent"},
    {LimitId::reportPeriodPercent, "report_period_percent", 50, 0,
     "a person's key changes fall on any frame, not {} % more of them on a fixed period than chance puts there",
     "report: share of key changes on a fixed period of frames beyond chance's that a moderator looks at, in percent"},
    {LimitId::reportKeyChangesPerSecond, "report_key_changes_per_second", 15, 0,
     "people change the keys they hold fewer than {} times a second",
     "report: key changes a second a moderator looks at"},
    {LimitId::reportShortestHoldMs, "report_shortest_hold_ms", 2, 0,
     "a key is held {} ms or more by a person on a machine of up to 500 frames a second",
     "report: shortest hold of a key under which a moderator looks, in ms"},
};
// This catches a row left out or added without its LimitId, but not rows in the wrong order: the
// count would still match.
static_assert(sizeof limits / sizeof limits[0] == std::size_t(LimitId::count));

// Rows must stand in the order of LimitId's enumerators. If two were swapped, each id would
// silently get the other's value, status and text. The index is not checked, so LimitId::count
// itself must not be passed.
const Limit& entry(LimitId id) { return limits[std::size_t(id)]; }

}  // namespace

// The defaults and setLimit both keep values at 1 or more, so callers such as httpLimits can cast
// the result to std::size_t without meeting a negative number. Callers that copy it, as httpLimits
// and verifierOptions do, don't see a later setLimit.
std::int64_t limit(LimitId id) { return entry(id).value; }

// The result is 0 for moderatedPlaces and the report thresholds, which have no HTTP status of
// their own, so it can't be sent as one for those.
int refusalStatus(LimitId id) { return entry(id).status; }

// For boardPage at its default this gives "limit must be a number from 1 to 100"; after
// board_page=50 it ends in 50.
std::string refusal(LimitId id) {
    // A copy is filled in, so the row keeps its "{}" for the next call, when the value may differ.
    std::string text = entry(id).refusal;
    const auto at = text.find("{}");
    // Only the first "{}" is replaced, so a message can show its value once. A text without one is
    // returned as it is.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(entry(id).value));
    return text;
}

// Changes one limit from NAME=VALUE. On false, `error` holds the message and the table is as it
// was; on true, `error` is not touched. A name given twice keeps the later value.
bool setLimit(const std::string& assignment, std::string& error) {
    const auto eq = assignment.find('=');
    // Without '=', eq is npos and the whole text becomes the name, so a bare "frames" still finds
    // its row and is told about its value, not that the limit is unknown.
    const std::string name = assignment.substr(0, eq);
    for (Limit& l : limits) {
        if (name != l.name) continue;
        // The npos test has to come first: eq + 1 would wrap to 0 and the name itself would be
        // read as the value. The split is at the first '=', so "frames=1=2" offers "1=2" as the
        // number.
        const auto value =
            eq == std::string::npos ? std::nullopt : wholeNumber(std::string_view(assignment).substr(eq + 1), 1, INT64_MAX);
        // Zero is refused like any other bad value, so no limit can be switched off by setting it
        // to 0.
        if (!value) {
            error = "--limit " + assignment + ": the value must be a whole number from 1";
            return false;
        }
        l.value = *value;
        return true;
    }
    // Reached when no row has this name, which includes an empty assignment. Names must match
    // exactly, in case too.
    error = "--limit " + assignment + ": no such limit (kwruns --help lists them)";
    return false;
}

// Lists every limit, changed or not, for example "frames=600000". verifierOptions passes each
// after a --limit, and verifierMain feeds them back to setLimit. A default below 1 would therefore
// be refused there and end the verifier at its start.
std::vector<std::string> limitAssignments() {
    std::vector<std::string> out;
    for (const Limit& l : limits) out.push_back(std::string(l.name) + "=" + std::to_string(l.value));
    return out;
}

// Shows the values in force at the call, one indented line for each row in table order, such as "
// idle_seconds=5  " followed by the row's description.
std::string limitsTable() {
    std::string text;
    for (const Limit& l : limits)
        text += "  " + std::string(l.name) + "=" + std::to_string(l.value) + "  " + l.about + "\n";
    return text;
}
