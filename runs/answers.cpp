/*
 * Builds the archive's HTTP answers, so that status, JSON body and headers are put together in one
 * way. The named refusals, such as nothingAt, pick a status and a sentence, refuse wraps the
 * sentence as {"error": ...}, and answer turns the JSON into text and adds the common headers. The
 * preflight answer has no body and is put together by hand. Nothing here keeps state between
 * calls.
 */
#include "answers.h"

namespace {

const char apiPaths[] =
    "POST /api/runs?name=NAME, GET /api/board, GET /api/runs/ID, GET /api/runs/ID/replay, DELETE /api/runs/ID, "
    "POST /api/runs/ID/approve and POST /api/runs/ID/reject";

}  // namespace

// The extern declarations in answers.h make these two visible to the other sources; a const array
// at namespace scope is otherwise local to its own file.
const char badBoard[] = "board must be main (the default) or open";
const char badKey[] =
    "the key does not read; send the key the archive gave with the name's first run, as Authorization: Bearer KEY";

// Reads r.status to decide on Retry-After, so the status must be set before this is called.
void commonHeaders(HttpResponse& r) {
    r.headers.emplace_back("Access-Control-Allow-Origin", "*");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Cache-Control", "no-store");
    // A client told "busy" is told when to come back.
    if (r.status == 503 || r.status == 429) r.headers.emplace_back("Retry-After", r.status == 503 ? "5" : "10");
}

HttpResponse preflight() {
    HttpResponse r;
    r.status = 204;
    r.contentType.clear();
    // This assignment replaces the whole header list, so it has to come before commonHeaders,
    // which appends to it.
    r.headers = {{"Access-Control-Allow-Methods", "GET, POST, DELETE"},
                 {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                 {"Access-Control-Max-Age", "86400"}};
    commonHeaders(r);
    return r;
}

HttpResponse answer(int status, const nlohmann::json& body) {
    HttpResponse r;
    r.status = status;
    // Refusals repeat text from the request, such as its path, which need not be valid UTF-8. By
    // default dump throws on such bytes; with replace they become U+FFFD and the answer still goes
    // out.
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    commonHeaders(r);
    return r;
}

HttpResponse refuse(int status, const std::string& sentence) { return answer(status, nlohmann::json{{"error", sentence}}); }

HttpResponse refuse(LimitId id) { return refuse(refusalStatus(id), refusal(id)); }

HttpResponse wrongMethod(const HttpRequest& request, const char* allowed) {
    HttpResponse r = refuse(405, request.path + " takes " + std::string(allowed) + ", not " + request.method);
    r.headers.emplace_back("Allow", allowed);
    return r;
}

HttpResponse nothingAt(const std::string& path) {
    return refuse(404, "there is nothing at " + path + "; the API is " + apiPaths);
}

HttpResponse noRun(std::int64_t id) { return refuse(404, "there is no run " + std::to_string(id) + " in the archive"); }

HttpResponse noRun(const std::string& path) {
    // The path must begin with "/api/runs/", or this cuts the wrong text or throws. For
    // "/api/runs/007/replay" the rest is "007/replay", and the part before the slash, "007", is
    // what the sentence shows.
    const std::string id = path.substr(std::string("/api/runs/").size());
    return refuse(404, "there is no run " + id.substr(0, id.find('/')) + " in the archive");
}

HttpResponse databaseUnavailable() {
    return refuse(503, "the archive's database is unavailable; try again in a moment");
}

HttpResponse databaseBusy(const char* what) {
    return refuse(503, "the archive's database has too many " + std::string(what) + " waiting; try again in a moment");
}

HttpResponse failedHere() { return refuse(500, "the archive failed on this request; try again later"); }

HttpResponse operatorOnly(const char* what) {
    return refuse(403, std::string(what) + " needs the operator's token as Authorization: Bearer TOKEN");
}

HttpResponse operatorOff(const char* what) {
    return refuse(403, std::string(what) + " is off on this server; start it with --admin-token-file FILE");
}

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
    return failedHere();
}
