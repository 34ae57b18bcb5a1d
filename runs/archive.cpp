/*
 * Takes each API request from its head to its answer. The head check refuses what can be judged
 * without the body, and route then finds the handler by target and method in the table. Reads go
 * to one database thread, removals and moderation to another; a submission goes first to the
 * verifiers and, if it passes, to the writing thread. Handlers return before that work is done, so
 * each job carries copies of what it needs along with the respond callback that sends the answer.
 * Both database threads share one health record.
 */
#include "archive.h"

#include <iostream>

#include "answers.h"
#include "api_bodies.h"
#include "keys.h"
#include "limits.h"
#include "names.h"
#include "stored_run.h"

// Each route's method and handler; a path with others answers 405, with the
// methods its routes take (in this order) as Allow.
const Archive::Route Archive::routes[] = {
    {ApiTarget::runs, "POST", &Archive::submit},
    {ApiTarget::board, "GET", &Archive::board},
    {ApiTarget::run, "GET", &Archive::runInfo},
    {ApiTarget::run, "DELETE", &Archive::remove},
    {ApiTarget::replay, "GET", &Archive::recording},
    {ApiTarget::approve, "POST", &Archive::approve},
    {ApiTarget::reject, "POST", &Archive::reject},
};

// Both threads get the same bound, four times the runs that may wait for verification. The cast
// comes before the multiplication, so the product is computed as size_t.
Archive::Archive(Store& writes, Store& reads, Verifiers& verifiers, Options options)
    : verifiers_(verifiers),
      options_(std::move(options)),
      writer_(writes, health_, std::size_t(limit(LimitId::waitingRuns)) * 4),
      reader_(reads, health_, std::size_t(limit(LimitId::waitingRuns)) * 4) {}

// The lambdas hold this, so the Archive must stay where it is and outlive whatever calls them.
HttpHandlers Archive::handlers() {
    return {[this](const HttpRequest& r) { return head(r); },
            [this](HttpRequest r, Respond respond) { route(std::move(r), std::move(respond)); }, serverRefusal};
}

// A submission that cannot be taken whatever its recording, a reason that
// cannot be one, and a body sent where none is taken.
std::optional<HttpResponse> Archive::head(const HttpRequest& http) {
    // Works on a copy, since the request is still needed whole by route, which reads it again.
    // Returning nullopt means there is no objection.
    const ApiRequest request = readRequest(http, options_.trustProxy);
    if (!request.length) return refuse(400, "the Content-Length does not read as a number");
    const std::int64_t length = *request.length;
    if (request.target == ApiTarget::reject && http.method == "POST") {
        // bodyLength gives nothing below 0, so the cast keeps the value. Only the length is judged
        // here; the text itself is checked in reject.
        if (length == 0 || std::size_t(length) > reasonBytes)
            return refuse(400, "send the reason for the player, 1 to " + std::to_string(reasonBytes) +
                                   " bytes of text, as the body");
        return std::nullopt;
    }
    // An unknown path without a body passes here and gets its 404 from route.
    if (request.target != ApiTarget::runs || http.method != "POST") {
        if (length > 0) return refuse(400, http.method + " " + http.path + " takes no body");
        return std::nullopt;
    }
    return submissionHead(request);
}

std::optional<HttpResponse> Archive::submissionHead(const ApiRequest& request) {
    const HttpRequest& http = request.http;
    if (formBody(http))
        return refuse(415, "send the recording itself as the body, as Content-Type: text/plain "
                           "(curl: --data-binary @FILE -H 'Content-Type: text/plain')");
    if (!http.queryReads()) return refuse(400, "the query does not read: a '%' must be followed by two hex digits");
    const auto name = http.param("name");
    if (!name) return refuse(LimitId::nameCharacters);
    const NameCheck check = checkName(*name);
    if (!check.valid) return refuse(400, check.refusal);
    if (!request.board) return refuse(400, badBoard);
    // A missing key passes, because a name's first run has none; whether this name needs one is
    // known only when the run is stored. A header that does not read, or a key of the wrong form,
    // is refused before any recording is verified.
    if (!request.key || (!request.key->empty() && !looksLikeKey(*request.key))) return refuse(401, badKey);
    if (*request.length == 0)
        return refuse(400, "the request has no recording; send the replay file as the request body");
    // Last on purpose: a submission refused above for its name, key or missing recording never
    // reaches the rate limiter.
    if (!rate_.allow(request.address, limit(LimitId::submissionsPerMinute)))
        return refuse(LimitId::submissionsPerMinute);
    return std::nullopt;
}

void Archive::route(HttpRequest http, Respond respond) {
    // Answered before the path is looked at, so a preflight for any path gets the same 204.
    if (http.method == "OPTIONS") return respond(preflight());
    ApiRequest request = readRequest(std::move(http), options_.trustProxy);
    if (request.target == ApiTarget::none) return respond(nothingAt(request.http.path));
    std::string allowed;
    for (const Route& r : routes) {
        if (r.target != request.target) continue;
        if (request.http.method == r.method) return (this->*r.handler)(request, std::move(respond));
        // Reached only when the target matches and the method does not. PUT on /api/runs/12 passes
        // both of that target's rows and ends with "GET, DELETE". Each target but none has a row,
        // so the list is not empty after the loop.
        allowed += (allowed.empty() ? "" : ", ") + std::string(r.method);
    }
    respond(wrongMethod(request.http, allowed.c_str()));
}

// Runs job on the given thread and sends what it returns. The lambda takes a copy of respond, so
// the one here can still answer when the queue does not accept the job. The job should return its
// answer and leave the sending to this method.
void Archive::onDatabase(DatabaseThread& thread, Respond respond, std::function<HttpResponse(Store&)> job) {
    const bool queued = thread.post([this, respond, job](Store& store) {
        try {
            HttpResponse r = job(store);
            // Any answer the job returns counts as a working database, a 404 included. Only
            // Unavailable is recorded as a failure; other exceptions are logged and answered with
            // 500, and leave the health record as it was.
            health_.worked();
            respond(std::move(r));
        } catch (const Unavailable& e) {
            health_.failed(e.what());
            respond(databaseUnavailable());
        } catch (const std::exception& e) {
            std::cerr << "kwruns: a database request failed: " << e.what() << "\n";
            respond(failedHere());
        }
    });
    if (!queued) respond(databaseBusy("requests"));
}

void Archive::submit(ApiRequest& request, Respond respond) {
    // The head check has judged the name already but returns only refusals, so the name is checked
    // again here for the result that storeRun needs.
    const NameCheck name = checkName(request.http.param("name").value_or(""));
    const bool mainBoard = request.board.value_or("main") == "main";
    const std::string key = request.key.value_or("");
    // The body is moved out of the request, so nothing after this may read it. The callback
    // captures copies because the request ends with route, possibly before the verdict is there.
    const Verifiers::Queued queued = verifiers_.submit(
        request.address, std::move(request.http.body), [this, name, mainBoard, key, respond](Verdict verdict) {
            if (!verdict.accepted) return respond(refuse(verdict.status, verdict.error));
            // A valid run that misses the main board's rule is not moved to the open board on its
            // own; the player is told and may send it there.
            if (mainBoard && !verdict.mainBoard) return respond(mainBoardRefused(verdict));
            storeRun(verdict, name, key, respond);
        });
    if (queued == Verifiers::Queued::full) return respond(refuse(LimitId::waitingRuns));
    if (queued == Verifiers::Queued::addressFull) return respond(refuse(LimitId::waitingPerAddress));
}

void Archive::storeRun(const Verdict& verdict, const NameCheck& name, const std::string& key, Respond respond) {
    // Made before it is known whether the name is new; the store's result decides whether the
    // player ever sees it.
    const std::string freshKey = newKey();
    // The last argument says whether this server has an operator's token. Without one, approve and
    // reject refuse each request, so nobody could decide on a waiting run.
    Submission s = storedRun(verdict, name, key, freshKey, !options_.adminTokenHash.empty());
    // These values must be copied out before s is moved into the writer's queue below; the answer
    // is built from them later.
    const AcceptedRun run{s.run.name, s.run.mainBoard, s.run.flagged, runSeconds(s.run.ticks, s.run.frequency), freshKey};
    const bool queued = writer_.submit(std::move(s), [run, respond](const Submitted* stored) {
        // A null result means that the database could not be reached, as opposed to an outcome of
        // its own, which storedAnswer explains.
        respond(stored ? storedAnswer(*stored, run) : databaseUnavailable());
    });
    if (!queued) respond(databaseBusy("runs"));
}

void Archive::board(ApiRequest& request, Respond respond) {
    BoardQuery q;
    if (auto refused = readBoardQuery(request, q)) return respond(std::move(*refused));
    onDatabase(reader_, respond, [q](Store& store) {
        const BoardPage page = store.board(q);
        if (q.board != "main") return boardAnswer(q, page, nullptr);
        // The waiting runs come with each page of the main board, up to the largest page size
        // whatever ?limit says. The pointer to this local list is used only while boardAnswer
        // builds its text.
        const std::vector<BoardEntry> pending = store.pending(limit(LimitId::boardPage));
        return boardAnswer(q, page, &pending);
    });
}

void Archive::runInfo(ApiRequest& request, Respond respond) {
    // An id of 0 stands for a number that is no run's, such as one past the 64-bit range. The path
    // is passed on because it still has the digits the client sent, and the database is not asked.
    if (request.id == 0) return respond(noRun(request.http.path));
    onDatabase(reader_, respond, [id = request.id](Store& store) {
        const auto info = store.run(id);
        return info ? runAnswer(*info) : noRun(id);
    });
}

void Archive::recording(ApiRequest& request, Respond respond) {
    if (request.id == 0) return respond(noRun(request.http.path));
    onDatabase(reader_, respond, [id = request.id](Store& store) {
        const auto recording = store.recording(id);
        return recording ? recordingAnswer(id, *recording) : noRun(id);
    });
}

std::optional<HttpResponse> Archive::notOperator(const ApiRequest& request, const char* what) const {
    // This test comes first, so a server without a token says that the function is off and does
    // not ask for a token that cannot exist.
    if (options_.adminTokenHash.empty()) return operatorOff(what);
    const auto& token = request.key;
    // Only the token's hash is kept, so the one sent is hashed before the two are compared. A
    // header that does not read and a missing one get the same answer as a wrong token.
    if (!token || token->empty() || !sameHash(keyHash(*token), options_.adminTokenHash)) return operatorOnly(what);
    return std::nullopt;
}

void Archive::remove(ApiRequest& request, Respond respond) {
    // The operator check comes before the id, so a caller without the token gets the same 403
    // whether or not the run exists.
    if (auto refused = notOperator(request, "removal")) return respond(std::move(*refused));
    if (request.id == 0) return respond(noRun(request.http.path));
    onDatabase(writer_, respond, [id = request.id](Store& store) {
        if (!store.remove(id)) return noRun(id);
        return answer(200, nlohmann::json{{"removed", id}});
    });
}

void Archive::approve(ApiRequest& request, Respond respond) {
    if (auto refused = notOperator(request, "moderation")) return respond(std::move(*refused));
    if (request.id == 0) return respond(noRun(request.http.path));
    moderate(request.id, true, "", std::move(respond));
}

void Archive::reject(ApiRequest& request, Respond respond) {
    if (auto refused = notOperator(request, "moderation")) return respond(std::move(*refused));
    if (request.id == 0) return respond(noRun(request.http.path));
    // A body of blanks alone passes the head check, which sees just its length, and is refused
    // here. What comes back is trimmed and ends in a punctuation mark, and this is the text that
    // gets stored.
    const auto reason = reasonOf(request.http.body);
    if (!reason)
        return respond(refuse(400, "the reason must be a sentence for the player: 1 to " + std::to_string(reasonBytes) +
                                       " bytes of text without control characters"));
    moderate(request.id, false, *reason, std::move(respond));
}

void Archive::moderate(std::int64_t id, bool approve, const std::string& reason, Respond respond) {
    onDatabase(writer_, respond, [id, approve, reason](Store& store) {
        // Taken inside the job, so the date is that of the decision on the writing thread and not
        // that of the request, which may have waited in the queue.
        const std::string at = utcNow();
        return moderatedAnswer(id, approve, reason, approve ? store.approve(id, at) : store.reject(id, reason, at));
    });
}
