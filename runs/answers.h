#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "http_server.h"
#include "limits.h"

// The archive's answers: JSON, with the headers every answer carries. A
// refusal is {"error": one sentence that says what to do}.

// The board page and the game page may be on another address than the
// archive: any origin may read it and submit (the key is the only right).
inline void commonHeaders(HttpResponse& r) {
    r.headers.emplace_back("Access-Control-Allow-Origin", "*");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Cache-Control", "no-store");
    // A client told "busy" is told when to come back.
    if (r.status == 503 || r.status == 429) r.headers.emplace_back("Retry-After", r.status == 503 ? "5" : "10");
}

inline HttpResponse answer(int status, const nlohmann::json& body) {
    HttpResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    commonHeaders(r);
    return r;
}

inline HttpResponse refuse(int status, const std::string& sentence) {
    return answer(status, nlohmann::json{{"error", sentence}});
}

inline HttpResponse refuse(LimitId id) { return refuse(refusalStatus(id), refusal(id)); }
