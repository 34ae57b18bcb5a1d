#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http_server.h"
#include "store.h"

// A request as the API reads it, once, for every handler: where it goes,
// from whom, and what it carries. Refusing is the handlers' (archive.cpp).

// Where a path goes: /api/runs, /api/board, /api/runs/ID and its parts.
enum class ApiTarget { runs, board, run, replay, approve, reject, none };

struct ApiRequest {
    HttpRequest http;
    ApiTarget target = ApiTarget::none;
    std::int64_t id = 0;                 // a run's targets: the run (0 also past the ids' range: no run)
    std::string address;                 // the client, as the limits count it
    std::optional<std::int64_t> length;  // the Content-Length (0 without one); nullopt when it does not read
    std::optional<std::string> key;      // "Authorization: Bearer KEY": empty without one, nullopt when it does not read
    std::optional<std::string> board;    // ?board=: "main" (the default) or "open"; nullopt otherwise
};

// `trustProxy`: the client's address from X-Real-IP when a proxy on this machine sends it.
ApiRequest readRequest(HttpRequest http, bool trustProxy);

// A form's body (the recording is sent as itself, not in a form).
bool formBody(const HttpRequest& request);

// The board's page from ?board, limit, offset, after and before: the query,
// or the refusal (an HttpResponse) of what does not read.
std::optional<HttpResponse> readBoardQuery(const ApiRequest& request, BoardQuery& query);

// A moderator's reason for a rejection: a sentence for the player.
constexpr std::size_t reasonBytes = 500;
// The reason as a moderator types it: a sentence or two of text, no control characters.
std::optional<std::string> reasonOf(const std::string& body);
