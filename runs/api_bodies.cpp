/*
 * Turns the store's and the verifier's results into the API's answers about runs. Database rows
 * become JSON for a board page or a single run, and the outcomes of storing or moderating a run
 * become either a success body or a refusal with its own status. The helpers on top fix the shapes
 * that several answers share: a board entry, a cursor and the moderation object. No function here
 * touches the database; each works from what its caller has already fetched.
 */
#include "api_bodies.h"

#include <iostream>

#include "answers.h"
#include "limits.h"

using nlohmann::json;

namespace {

// A report as kept (JSON text): the object, or null for a run without one.
json reportOf(const std::string& text) {
    // With exceptions off, text that does not parse gives a discarded value, which is not an
    // object and so becomes null like an empty report. One bad row therefore cannot fail a whole
    // board page.
    json report = json::parse(text, nullptr, false);
    return report.is_object() ? report : json();
}

// The object test must come first, since value() throws on anything else, null included. A report
// without "flags" counts as not flagged.
bool flaggedIn(const json& report) { return report.is_object() && !report.value("flags", json::array()).empty(); }

// "2027-01-02T21:30:00Z" as a player reads it.
std::string shownDate(const std::string& at) {
    std::string text = at;
    // Only text of exactly 20 characters is cut: the example above becomes "2027-01-02 21:30 UTC",
    // with the seconds dropped. Any other length, the empty string included, is shown as it is.
    if (text.size() == 20) text = text.substr(0, 10) + " " + text.substr(11, 5) + " UTC";
    return text;
}

// What the page and kwsubmit tell a player of a run's moderation: the same words in both.
std::string moderationNote(Review review, std::int64_t place, bool flagged, const std::string& reason,
                           const std::string& at) {
    switch (review) {
    case Review::pending:
        return "This run waits for a moderator before it takes place " + std::to_string(place) +
               " on the main board: a person watches every run that would enter its first " +
               std::to_string(limit(LimitId::moderatedPlaces)) + (flagged ? ", and every run whose play looks like a "
                                                                             "program's, as this one's report shows"
                                                                          : "") +
               ". Until then it is on the open board.";
    case Review::approved:
        return "A moderator approved this run on " + shownDate(at) + ": it is rank " + std::to_string(place) +
               " on the main board.";
    case Review::rejected:
        return "A moderator did not approve this run for the main board (" + shownDate(at) + "): " + reason +
               " It stays on the open board.";
    // A run that was never up for moderation has nothing to tell, and the empty text makes
    // moderationOf leave out "note".
    case Review::none:
        break;
    }
    return {};
}

// "state" is there in each case, while the other fields appear only when they have something to
// say: "reason" for a rejection, "at" once there is a date. A run that has just been stored as
// pending is passed an empty date and so gets a state and a note.
json moderationOf(Review review, std::int64_t place, bool flagged, const std::string& reason, const std::string& at) {
    json m{{"state", reviewName(review)}};
    if (review == Review::rejected) m["reason"] = reason;
    if (!at.empty()) m["at"] = at;
    const std::string note = moderationNote(review, place, flagged, reason, at);
    if (!note.empty()) m["note"] = note;
    return m;
}

// "TIME.ID.RANK", the board's cursors.
std::string cursorText(const BoardEntry& e) {
    // cursorOf in api_request.cpp reads this text back when a client sends it as after or before,
    // so the order of the three numbers and the dots must change in both places together.
    return std::to_string(e.timeNs) + "." + std::to_string(e.id) + "." + std::to_string(e.rank);
}

// A board's entry; `standing` names its number: "rank", or "place" for a run that waits.
json entryOf(const BoardEntry& e, const char* standing) {
    return {{standing, e.rank},
            {"id", e.id},
            {"name", e.name},
            {"time", runSeconds(e.ticks, e.frequency)},
            {"date", e.date},
            {"report", reportOf(e.report)}};
}

}  // namespace

HttpResponse boardAnswer(const BoardQuery& q, const BoardPage& page, const std::vector<BoardEntry>* pending) {
    json runs = json::array();
    for (const BoardEntry& e : page.runs) runs.push_back(entryOf(e, "rank"));
    // A page reached through a cursor has no offset in its query, so the offset is worked out from
    // the first run's rank: a page that starts at rank 51 reports offset 50. An empty page has no
    // rank to go by and repeats the offset asked for.
    const std::int64_t first = page.runs.empty() ? q.offset : page.runs.front().rank - 1;
    json body{{"board", q.board}, {"offset", first}, {"limit", q.limit}, {"total", page.total}, {"runs", runs}};
    // The cursors are the page's own last and first runs. The last page has no "next", and a page
    // that starts at rank 1 has no "previous", so a client can page until the field is missing.
    if (page.more && !page.runs.empty()) body["next"] = cursorText(page.runs.back());
    if (!page.runs.empty() && page.runs.front().rank > 1) body["previous"] = cursorText(page.runs.front());
    // The runs a moderator has yet to see, each at the place it would take: shown as such.
    if (pending) {
        // A null pointer leaves the field out, as for the open board; an empty list still gives
        // "pending": [], which tells the client that no run waits.
        json waiting = json::array();
        for (const BoardEntry& e : *pending) waiting.push_back(entryOf(e, "place"));
        body["pending"] = waiting;
    }
    return answer(200, body);
}

HttpResponse runAnswer(const RunInfo& info) {
    const json report = reportOf(info.report);
    return answer(200, json{{"id", info.id},
                            {"name", info.name},
                            {"time", runSeconds(info.ticks, info.frequency)},
                            {"ticks", info.ticks},
                            {"frequency", info.frequency},
                            {"rank", info.rank},
                            {"board", info.mainBoard ? "main" : "open"},
                            {"date", info.date},
                            {"frames", info.frames},
                            {"completion_frame", info.completionFrame},
                            {"final", info.finalLine},
                            {"replay", "/api/runs/" + std::to_string(info.id) + "/replay"},
                            {"report", report},
                            {"moderation", moderationOf(info.review, info.rank, flaggedIn(report), info.reviewReason,
                                                        info.reviewedAt)}});
}

HttpResponse recordingAnswer(std::int64_t id, const std::string& recording) {
    HttpResponse r;
    r.contentType = "text/plain; charset=us-ascii";
    // The recording goes out byte for byte, not through answer, which would make JSON of it. That
    // is why commonHeaders is called here directly.
    r.body = recording;
    r.headers.emplace_back("Content-Disposition",
                           "attachment; filename=\"kwshooter-run-" + std::to_string(id) + ".replay\"");
    commonHeaders(r);
    return r;
}

HttpResponse moderatedAnswer(std::int64_t id, bool approve, const std::string& reason, const Moderated& m) {
    if (m.outcome == Moderated::noRun) return noRun(id);
    // The same outcome reads differently by what was asked. An approval names the state the run is
    // in; a rejection tells a run that was rejected before from one that has no place on the main
    // board to lose.
    if (m.outcome == Moderated::notWaiting)
        return refuse(409, "run " + std::to_string(id) +
                               (approve ? " is not waiting for a moderator (it is " + std::string(reviewName(m.review)) + ")"
                                        : m.review == Review::rejected ? " is rejected already"
                                                                       : " is not on the main board"));
    json body{{"id", id}, {"moderation", reviewName(m.review)}};
    if (approve) body["rank"] = m.rank;
    else body["reason"] = reason;
    return answer(200, body);
}

HttpResponse mainBoardRefused(const Verdict& verdict) {
    // The way on, for the page and kwsubmit: the player's words, and the open board.
    return answer(422, json{{"error", verdict.mainBoardRefusal}, {"player", verdict.mainBoardPlayer}, {"open_board", true}});
}

HttpResponse storedAnswer(const Submitted& stored, const AcceptedRun& run) {
    switch (stored.outcome) {
    case Outcome::keyNeeded:
        return refuse(401, "this name is claimed; send its key as Authorization: Bearer KEY, or choose another name");
    case Outcome::wrongKey:
        return refuse(403, "the key does not match this name; send the key you got with the name's first run");
    case Outcome::duplicate:
        return refuse(409, "this run is already in the archive (the same frames with the same keys, whatever its "
                           "clock), as run " + std::to_string(stored.id));
    case Outcome::lookAlike:
        return refuse(409, "the name '" + run.name + "' is too like '" + stored.like +
                               "', which another player has claimed; choose another name");
    case Outcome::failed:
        // The cause goes to the server's log alone; the player gets a general sentence without the
        // database's details.
        std::cerr << "kwruns: a run failed to be stored: " << stored.failure << "\n";
        return refuse(500, "the archive failed to store this run; try again later");
    case Outcome::accepted:
        break;
    }
    json body{{"id", stored.id}, {"rank", stored.rank}, {"time", run.seconds}, {"board", run.mainBoard ? "main" : "open"}};
    // No one has reviewed the run yet, so reason and date are empty, and stored.rank is the place
    // it would take if approved.
    if (stored.pending) body["moderation"] = moderationOf(Review::pending, stored.rank, run.flagged, "", "");
    // storeRun makes a fresh key for each submission, but it counts only if this run claimed the
    // name. Otherwise it is left out, since the player would keep a key that opens nothing.
    if (stored.claimed) body["key"] = run.freshKey;
    HttpResponse r = answer(201, body);
    r.headers.emplace_back("Location", "/api/runs/" + std::to_string(stored.id));
    return r;
}
