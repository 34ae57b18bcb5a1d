#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database_thread.h"
#include "http_server.h"
#include "rate_limit.h"
#include "store.h"
#include "verifiers.h"

// The API: what a run is, how it is verified and what is refused, one
// handler a route. The HTTP server does the protocol; the verifiers and the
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
    std::optional<HttpResponse> head(const HttpRequest& request);
    void route(HttpRequest request, Respond respond);

    void submit(HttpRequest request, Respond respond);
    void board(const HttpRequest& request, Respond respond);
    void runInfo(std::int64_t id, Respond respond);
    void recording(std::int64_t id, Respond respond);
    void remove(const HttpRequest& request, std::int64_t id, Respond respond);
    // A moderator's approval or rejection (the reason: the request's body).
    void moderate(const HttpRequest& request, std::int64_t id, bool approve, Respond respond);
    bool operatorAsks(const HttpRequest& request) const;

    // A job on a database thread, answered with what it returns; a database
    // that is down is "try again", a thread with too much waiting "busy".
    void onDatabase(DatabaseThread& thread, Respond respond, std::function<HttpResponse(Store&)> job);
    std::string clientAddress(const HttpRequest& request) const;

    Verifiers& verifiers_;
    Options options_;
    RateLimit rate_;
    Health health_;
    DatabaseThread writer_;
    DatabaseThread reader_;
};

// The sentence for a refusal of the HTTP server itself.
HttpResponse serverRefusal(HttpRefusal why);
