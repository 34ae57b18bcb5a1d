#include "archive.h"

#include <charconv>
#include <ctime>
#include <iostream>

#include "answers.h"
#include "keys.h"
#include "limits.h"
#include "names.h"

using nlohmann::json;

namespace {

const char apiPaths[] =
    "POST /api/runs?name=NAME, GET /api/board, GET /api/runs/ID, GET /api/runs/ID/replay, DELETE /api/runs/ID, "
    "POST /api/runs/ID/approve and POST /api/runs/ID/reject";

// A moderator's reason for a rejection: a sentence for the player.
constexpr std::size_t reasonBytes = 500;

// A whole number from `text`, within [minimum, maximum]; nullopt otherwise.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The key in "Authorization: Bearer KEY" (the scheme in any case): empty when
// there is no header, nullopt when it does not read.
std::optional<std::string> bearer(const HttpRequest& request) {
    const auto value = request.header("Authorization");
    if (!value) return std::string();
    std::string_view v = *value;
    const std::string_view scheme = "bearer";
    if (v.size() <= scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(v[i])) != scheme[i]) return std::nullopt;
    v.remove_prefix(scheme.size());
    if (v.front() != ' ' && v.front() != '\t') return std::nullopt;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return std::string(v);
}

bool formBody(const HttpRequest& request) {
    const std::string type = request.header("Content-Type").value_or("");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0 || type.rfind("multipart/form-data", 0) == 0;
}

std::optional<std::int64_t> bodyLength(const HttpRequest& request) {
    const auto length = request.header("Content-Length");
    return length ? wholeNumber(*length, 0, INT64_MAX) : std::optional<std::int64_t>(0);
}

// "main" (the default) or "open"; nullopt otherwise.
std::optional<std::string> boardOf(const HttpRequest& request) {
    const std::string board = request.param("board").value_or("main");
    if (board != "main" && board != "open") return std::nullopt;
    return board;
}

const char badBoard[] = "board must be main (the default) or open";
const char badKey[] =
    "the key does not read; send the key the archive gave with the name's first run, as Authorization: Bearer KEY";

// "/api/runs/ID", "/api/runs/ID/replay", ".../approve" and ".../reject": the
// run's id and what of it (empty: the run); nullopt for any other path.
struct RunPath {
    std::int64_t id;
    std::string part;
    bool replay;
};
std::optional<RunPath> runPath(const std::string& path) {
    const std::string prefix = "/api/runs/";
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    std::string_view rest(path);
    rest.remove_prefix(prefix.size());
    std::string part;
    for (const char* p : {"replay", "approve", "reject"}) {
        const std::string suffix = std::string("/") + p;
        if (rest.size() > suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
            part = p;
            rest.remove_suffix(suffix.size());
            break;  // one part: /approve/replay names no run
        }
    }
    const bool replay = part == "replay";
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // A number past the ids' range is no run: the same "no run" answer.
    const auto id = wholeNumber(rest, 0, INT64_MAX);
    return RunPath{id.value_or(0), part, replay};
}

HttpResponse noRun(const std::string& path) {
    const std::string id = path.substr(std::string("/api/runs/").size());
    return refuse(404, "there is no run " + id.substr(0, id.find('/')) + " in the archive");
}

HttpResponse wrongMethod(const HttpRequest& request, const char* allowed) {
    HttpResponse r = refuse(405, request.path + " takes " + std::string(allowed) + ", not " + request.method);
    r.headers.emplace_back("Allow", allowed);
    return r;
}

// "TIME.ID.RANK", the board's cursors.
std::optional<BoardCursor> cursorOf(const std::string& text) {
    const auto a = text.find('.'), b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos) return std::nullopt;
    const auto time = wholeNumber(std::string_view(text).substr(0, a), 0, INT64_MAX);
    const auto id = wholeNumber(std::string_view(text).substr(a + 1, b - a - 1), 1, INT64_MAX);
    const auto rank = wholeNumber(std::string_view(text).substr(b + 1), 1, INT64_MAX);
    if (!time || !id || !rank) return std::nullopt;
    return BoardCursor{*time, *id, *rank};
}

std::string cursorText(const BoardEntry& e) {
    return std::to_string(e.timeNs) + "." + std::to_string(e.id) + "." + std::to_string(e.rank);
}

// A report as kept (JSON text): the object, or null for a run without one.
json reportOf(const std::string& text) {
    json report = json::parse(text, nullptr, false);
    return report.is_object() ? report : json();
}

// "2027-01-02T21:30:00Z" as a player reads it.
std::string shownDate(const std::string& at) {
    std::string text = at;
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
    case Review::none:
        break;
    }
    return {};
}

json moderationOf(Review review, std::int64_t place, bool flagged, const std::string& reason, const std::string& at) {
    json m{{"state", reviewName(review)}};
    if (review == Review::rejected) m["reason"] = reason;
    if (!at.empty()) m["at"] = at;
    const std::string note = moderationNote(review, place, flagged, reason, at);
    if (!note.empty()) m["note"] = note;
    return m;
}

bool flaggedIn(const json& report) { return report.is_object() && !report.value("flags", json::array()).empty(); }

// A reason as a moderator types it: a sentence or two of text, no control characters.
std::optional<std::string> reasonOf(const std::string& body) {
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || body.size() > reasonBytes) return std::nullopt;
    std::string reason = body.substr(first, body.find_last_not_of(" \t\r\n") - first + 1);
    for (const unsigned char c : reason)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (reason.back() != '.' && reason.back() != '!' && reason.back() != '?') reason += '.';
    return reason;
}

}  // namespace

HttpResponse serverRefusal(HttpRefusal why) {
    switch (why) {
    case HttpRefusal::headersTooLarge: return refuse(LimitId::headerBytes);
    case HttpRefusal::bodyTooLarge: return refuse(LimitId::bodyBytes);
    case HttpRefusal::chunked:
        return refuse(411, "send the recording with its Content-Length, not in chunks");
    case HttpRefusal::notHttp:
        return refuse(400, "the request does not read as HTTP/1.1; the API is " + std::string(apiPaths));
    case HttpRefusal::connections: return refuse(LimitId::connections);
    case HttpRefusal::addressConnections: return refuse(LimitId::connectionsPerAddress);
    case HttpRefusal::bodiesFull: return refuse(LimitId::bodiesBytes);
    case HttpRefusal::failed: break;
    }
    return refuse(500, "the archive failed on this request; try again later");
}

Archive::Archive(Store& writes, Store& reads, Verifiers& verifiers, Options options)
    : verifiers_(verifiers),
      options_(std::move(options)),
      writer_(writes, health_, std::size_t(limit(LimitId::waitingRuns)) * 4),
      reader_(reads, health_, std::size_t(limit(LimitId::waitingRuns)) * 4) {}

HttpHandlers Archive::handlers() {
    return {[this](const HttpRequest& r) { return head(r); },
            [this](HttpRequest r, Respond respond) { route(std::move(r), std::move(respond)); }, serverRefusal};
}

std::string Archive::clientAddress(const HttpRequest& request) const {
    if (options_.trustProxy && request.fromLoopback) {
        const auto real = request.header("X-Real-IP");
        if (real) {
            const std::string key = addressKey(*real);
            if (!key.empty()) return key;
        }
    }
    return request.peer;
}

// What is refused before a body is read: a submission that cannot be taken
// whatever its recording, and a body sent where none is taken.
std::optional<HttpResponse> Archive::head(const HttpRequest& request) {
    const auto length = bodyLength(request);
    if (!length) return refuse(400, "the Content-Length does not read as a number");
    const auto run = runPath(request.path);
    if (run && run->part == "reject" && request.method == "POST") {
        if (*length == 0 || std::size_t(*length) > reasonBytes)
            return refuse(400, "send the reason for the player, 1 to " + std::to_string(reasonBytes) +
                                   " bytes of text, as the body");
        return std::nullopt;
    }
    if (request.path != "/api/runs" || request.method != "POST") {
        if (*length > 0) return refuse(400, request.method + " " + request.path + " takes no body");
        return std::nullopt;
    }
    if (formBody(request))
        return refuse(415, "send the recording itself as the body, as Content-Type: text/plain "
                           "(curl: --data-binary @FILE -H 'Content-Type: text/plain')");
    if (!request.queryReads()) return refuse(400, "the query does not read: a '%' must be followed by two hex digits");
    const auto name = request.param("name");
    if (!name) return refuse(LimitId::nameCharacters);
    const NameCheck check = checkName(*name);
    if (!check.valid) return refuse(400, check.refusal);
    if (!boardOf(request)) return refuse(400, badBoard);
    const auto key = bearer(request);
    if (!key || (!key->empty() && !looksLikeKey(*key))) return refuse(401, badKey);
    if (*length == 0) return refuse(400, "the request has no recording; send the replay file as the request body");
    if (!rate_.allow(clientAddress(request), limit(LimitId::submissionsPerMinute)))
        return refuse(LimitId::submissionsPerMinute);
    return std::nullopt;
}

void Archive::route(HttpRequest request, Respond respond) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (method == "OPTIONS") {
        HttpResponse r;
        r.status = 204;
        r.contentType.clear();
        r.headers = {{"Access-Control-Allow-Methods", "GET, POST, DELETE"},
                     {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                     {"Access-Control-Max-Age", "86400"}};
        commonHeaders(r);
        return respond(r);
    }
    if (path == "/api/runs") {
        if (method != "POST") return respond(wrongMethod(request, "POST"));
        return submit(std::move(request), std::move(respond));
    }
    if (path == "/api/board") {
        if (method != "GET") return respond(wrongMethod(request, "GET"));
        return board(request, std::move(respond));
    }
    if (const auto run = runPath(path)) {
        if (run->part == "approve" || run->part == "reject") {
            if (method != "POST") return respond(wrongMethod(request, "POST"));
            return moderate(request, run->id, run->part == "approve", std::move(respond));
        }
        if (run->replay) {
            if (method != "GET") return respond(wrongMethod(request, "GET"));
            if (run->id == 0) return respond(noRun(path));
            return recording(run->id, std::move(respond));
        }
        if (method == "DELETE") return remove(request, run->id, std::move(respond));
        if (method != "GET") return respond(wrongMethod(request, "GET, DELETE"));
        if (run->id == 0) return respond(noRun(path));
        return runInfo(run->id, std::move(respond));
    }
    respond(refuse(404, "there is nothing at " + path + "; the API is " + apiPaths));
}

void Archive::onDatabase(DatabaseThread& thread, Respond respond, std::function<HttpResponse(Store&)> job) {
    const bool queued = thread.post([this, respond, job](Store& store) {
        try {
            HttpResponse r = job(store);
            health_.worked();
            respond(std::move(r));
        } catch (const Unavailable& e) {
            health_.failed(e.what());
            respond(refuse(503, "the archive's database is unavailable; try again in a moment"));
        } catch (const std::exception& e) {
            std::cerr << "kwruns: a database request failed: " << e.what() << "\n";
            respond(refuse(500, "the archive failed on this request; try again later"));
        }
    });
    if (!queued) respond(refuse(503, "the archive's database has too many requests waiting; try again in a moment"));
}

void Archive::submit(HttpRequest request, Respond respond) {
    const NameCheck name = checkName(request.param("name").value_or(""));
    const std::string board = boardOf(request).value_or("main");
    const std::string key = bearer(request).value_or("");
    const Verifiers::Queued queued = verifiers_.submit(
        clientAddress(request), std::move(request.body), [this, name, board, key, respond](Verdict verdict) {
            if (!verdict.accepted) return respond(refuse(verdict.status, verdict.error));
            if (board == "main" && !verdict.mainBoard) {
                // The way on, for the page and kwsubmit: the player's words, and the open board.
                return respond(answer(422, json{{"error", verdict.mainBoardRefusal},
                                                {"player", verdict.mainBoardPlayer},
                                                {"open_board", true}}));
            }
            Submission s;
            NewRun& run = s.run;
            run.name = name.name;
            run.skeleton = name.skeleton;
            run.mainBoard = verdict.mainBoard;
            run.ticks = verdict.ticks;
            run.frequency = verdict.frequency;
            run.timeNs = verdict.timeNs;
            run.frames = verdict.frames;
            run.completionFrame = verdict.completionFrame;
            run.worldHash = verdict.hash;
            run.submittedAt = utcNow();
            run.finalLine = verdict.finalLine;
            run.recording = verdict.recording;
            run.report = verdict.report;
            run.flagged = verdict.flagged;
            run.moderated = !options_.adminTokenHash.empty();
            s.keyHash = key.empty() ? "" : keyHash(key);
            const std::string freshKey = newKey();
            s.newKeyHash = keyHash(freshKey);
            const bool mainBoard = run.mainBoard;
            const bool flagged = run.flagged;
            const double seconds = runSeconds(run.ticks, run.frequency);
            const std::string shownName = run.name;
            const bool queued = writer_.submit(std::move(s), [=](const Submitted* stored) {
                if (!stored) return respond(refuse(503, "the archive's database is unavailable; try again in a moment"));
                switch (stored->outcome) {
                case Outcome::keyNeeded:
                    return respond(refuse(401, "this name is claimed; send its key as Authorization: Bearer KEY, "
                                               "or choose another name"));
                case Outcome::wrongKey:
                    return respond(refuse(403, "the key does not match this name; send the key you got with the "
                                               "name's first run"));
                case Outcome::duplicate:
                    return respond(refuse(409, "this run is already in the archive (the same frames with the same "
                                               "keys, whatever its clock), as run " +
                                                   std::to_string(stored->id)));
                case Outcome::lookAlike:
                    return respond(refuse(409, "the name '" + shownName + "' is too like '" + stored->like +
                                                   "', which another player has claimed; choose another name"));
                case Outcome::failed:
                    std::cerr << "kwruns: a run failed to be stored: " << stored->failure << "\n";
                    return respond(refuse(500, "the archive failed to store this run; try again later"));
                case Outcome::accepted:
                    break;
                }
                json body{{"id", stored->id}, {"rank", stored->rank}, {"time", seconds},
                          {"board", mainBoard ? "main" : "open"}};
                if (stored->pending)
                    body["moderation"] = moderationOf(Review::pending, stored->rank, flagged, "", "");
                if (stored->claimed) body["key"] = freshKey;
                HttpResponse r = answer(201, body);
                r.headers.emplace_back("Location", "/api/runs/" + std::to_string(stored->id));
                respond(std::move(r));
            });
            if (!queued)
                respond(refuse(503, "the archive's database has too many runs waiting; try again in a moment"));
        });
    if (queued == Verifiers::Queued::full) return respond(refuse(LimitId::waitingRuns));
    if (queued == Verifiers::Queued::addressFull) return respond(refuse(LimitId::waitingPerAddress));
}

void Archive::board(const HttpRequest& request, Respond respond) {
    BoardQuery q;
    const auto board = boardOf(request);
    if (!request.queryReads() || !board) return respond(refuse(400, badBoard));
    q.board = *board;
    const auto limitText = request.param("limit");
    const auto count = limitText ? wholeNumber(*limitText, 1, limit(LimitId::boardPage))
                                 : std::optional<std::int64_t>(std::min<std::int64_t>(50, limit(LimitId::boardPage)));
    if (!count) return respond(refuse(LimitId::boardPage));
    q.limit = *count;
    const auto offsetText = request.param("offset");
    const auto offset = offsetText ? wholeNumber(*offsetText, 0, limit(LimitId::boardOffset))
                                   : std::optional<std::int64_t>(0);
    if (!offset) return respond(refuse(LimitId::boardOffset));
    q.offset = *offset;
    for (const char* side : {"after", "before"}) {
        const auto text = request.param(side);
        if (!text) continue;
        const auto cursor = cursorOf(*text);
        if (!cursor || offsetText || (q.after || q.before))
            return respond(refuse(400, std::string(side) +
                                           " must be a page's next or previous field (TIME.ID.RANK), given alone "
                                           "without offset or the other"));
        (side == std::string("after") ? q.after : q.before) = cursor;
    }
    onDatabase(reader_, respond, [q](Store& store) {
        const BoardPage page = store.board(q);
        json runs = json::array();
        for (const BoardEntry& e : page.runs)
            runs.push_back({{"rank", e.rank},
                            {"id", e.id},
                            {"name", e.name},
                            {"time", runSeconds(e.ticks, e.frequency)},
                            {"date", e.date},
                            {"report", reportOf(e.report)}});
        const std::int64_t first = page.runs.empty() ? q.offset : page.runs.front().rank - 1;
        json body{{"board", q.board}, {"offset", first}, {"limit", q.limit}, {"total", page.total}, {"runs", runs}};
        if (page.more && !page.runs.empty()) body["next"] = cursorText(page.runs.back());
        if (!page.runs.empty() && page.runs.front().rank > 1) body["previous"] = cursorText(page.runs.front());
        // The runs a moderator has yet to see, each at the place it would take: shown as such.
        if (q.board == "main") {
            json pending = json::array();
            for (const BoardEntry& e : store.pending(limit(LimitId::boardPage)))
                pending.push_back({{"place", e.rank},
                                   {"id", e.id},
                                   {"name", e.name},
                                   {"time", runSeconds(e.ticks, e.frequency)},
                                   {"date", e.date},
                                   {"report", reportOf(e.report)}});
            body["pending"] = pending;
        }
        return answer(200, body);
    });
}

void Archive::runInfo(std::int64_t id, Respond respond) {
    onDatabase(reader_, respond, [id](Store& store) {
        const auto info = store.run(id);
        if (!info) return refuse(404, "there is no run " + std::to_string(id) + " in the archive");
        const json report = reportOf(info->report);
        return answer(200, json{{"id", info->id},
                                {"name", info->name},
                                {"time", runSeconds(info->ticks, info->frequency)},
                                {"ticks", info->ticks},
                                {"frequency", info->frequency},
                                {"rank", info->rank},
                                {"board", info->mainBoard ? "main" : "open"},
                                {"date", info->date},
                                {"frames", info->frames},
                                {"completion_frame", info->completionFrame},
                                {"final", info->finalLine},
                                {"replay", "/api/runs/" + std::to_string(info->id) + "/replay"},
                                {"report", report},
                                {"moderation", moderationOf(info->review, info->rank, flaggedIn(report),
                                                            info->reviewReason, info->reviewedAt)}});
    });
}

void Archive::recording(std::int64_t id, Respond respond) {
    onDatabase(reader_, respond, [id](Store& store) {
        const auto recording = store.recording(id);
        if (!recording) return refuse(404, "there is no run " + std::to_string(id) + " in the archive");
        HttpResponse r;
        r.contentType = "text/plain; charset=us-ascii";
        r.body = *recording;
        r.headers.emplace_back("Content-Disposition",
                               "attachment; filename=\"kwshooter-run-" + std::to_string(id) + ".replay\"");
        commonHeaders(r);
        return r;
    });
}

bool Archive::operatorAsks(const HttpRequest& request) const {
    const auto token = bearer(request);
    return token && !token->empty() && sameHash(keyHash(*token), options_.adminTokenHash);
}

void Archive::moderate(const HttpRequest& request, std::int64_t id, bool approve, Respond respond) {
    if (options_.adminTokenHash.empty())
        return respond(refuse(403, "moderation is off on this server; start it with --admin-token-file FILE"));
    if (!operatorAsks(request))
        return respond(refuse(403, "moderation needs the operator's token as Authorization: Bearer TOKEN"));
    std::string reason;
    if (!approve) {
        const auto read = reasonOf(request.body);
        if (!read)
            return respond(refuse(400, "the reason must be a sentence for the player: 1 to " +
                                           std::to_string(reasonBytes) + " bytes of text without control characters"));
        reason = *read;
    }
    onDatabase(writer_, respond, [id, approve, reason](Store& store) {
        const std::string at = utcNow();
        Moderated m;
        m.outcome = Moderated::noRun;
        if (id != 0) m = approve ? store.approve(id, at) : store.reject(id, reason, at);
        if (m.outcome == Moderated::noRun)
            return refuse(404, "there is no run " + std::to_string(id) + " in the archive");
        if (m.outcome == Moderated::notWaiting)
            return refuse(409, "run " + std::to_string(id) +
                                   (approve ? " is not waiting for a moderator (it is " + std::string(reviewName(m.review)) + ")"
                                            : m.review == Review::rejected ? " is rejected already"
                                                                           : " is not on the main board"));
        json body{{"id", id}, {"moderation", reviewName(m.review)}};
        if (approve) body["rank"] = m.rank;
        else body["reason"] = reason;
        return answer(200, body);
    });
}

void Archive::remove(const HttpRequest& request, std::int64_t id, Respond respond) {
    if (options_.adminTokenHash.empty())
        return respond(refuse(403, "removal is off on this server; start it with --admin-token-file FILE"));
    if (!operatorAsks(request))
        return respond(refuse(403, "removal needs the operator's token as Authorization: Bearer TOKEN"));
    onDatabase(writer_, respond, [id](Store& store) {
        if (id == 0 || !store.remove(id))
            return refuse(404, "there is no run " + std::to_string(id) + " in the archive");
        return answer(200, json{{"removed", id}});
    });
}
