#pragma once

#include <functional>
#include <optional>
#include <string>

#include "api_request.h"
#include "database_thread.h"
#include "http_server.h"
#include "names.h"
#include "rate_limit.h"
#include "store.h"
#include "verifiers.h"

// The API: one handler a route (the table in archive.cpp), each given the
// request read once (api_request.h) and answering with answers.h and
// api_bodies.h. The HTTP server does the protocol; the verifiers and the
// database's threads do the work, so the server's thread only routes.
class Archive {
public:
    struct Options {
        std::string adminTokenHash;  // empty: removal is off
        bool trustProxy = false;     // take X-Real-IP from a proxy on this machine
    };
    // `writes` takes the runs; `reads` (its own connection, and thread) serves
    // the board and the runs, so that readers do not wait behind commits.
    Archive(Store& writes, Store& reads, Verifiers& verifiers, Options options);
    HttpHandlers handlers();

private:
    // What is refused before a body is read.
    std::optional<HttpResponse> head(const HttpRequest& http);
    std::optional<HttpResponse> submissionHead(const ApiRequest& request);
    void route(HttpRequest http, Respond respond);

    // The routes' handlers.
    using Handler = void (Archive::*)(ApiRequest& request, Respond respond);
    struct Route {
        ApiTarget target;
        const char* method;
        Handler handler;
    };
    static const Route routes[];
    void submit(ApiRequest& request, Respond respond);              // POST /api/runs
    void board(ApiRequest& request, Respond respond);               // GET /api/board
    void runInfo(ApiRequest& request, Respond respond);             // GET /api/runs/ID
    void recording(ApiRequest& request, Respond respond);           // GET /api/runs/ID/replay
    void remove(ApiRequest& request, Respond respond);              // DELETE /api/runs/ID
    void approve(ApiRequest& request, Respond respond);             // POST /api/runs/ID/approve
    void reject(ApiRequest& request, Respond respond);              // POST /api/runs/ID/reject (the reason: the body)

    // A verified run stored, and answered with its outcome.
    void storeRun(const Verdict& verdict, const NameCheck& name, const std::string& key, Respond respond);
    void moderate(std::int64_t id, bool approve, const std::string& reason, Respond respond);
    // The operator's refusal (`what`: "removal", "moderation") when the request does not carry its token.
    std::optional<HttpResponse> notOperator(const ApiRequest& request, const char* what) const;

    // A job on a database thread, answered with what it returns; a database
    // that is down is "try again", a thread with too much waiting "busy".
    void onDatabase(DatabaseThread& thread, Respond respond, std::function<HttpResponse(Store&)> job);

    Verifiers& verifiers_;
    Options options_;
    RateLimit rate_;
    Health health_;
    DatabaseThread writer_;
    DatabaseThread reader_;
};
