#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "http_server.h"
#include "limits.h"

// The archive's answers: JSON, with the headers every answer carries (CORS
// among them), and the refusals, each {"error": one sentence that says what to
// do}. Every answer the archive gives is made here or from these.

// The board page and the game page may be on another address than the
// archive: any origin may read it and submit (the key is the only right).
void commonHeaders(HttpResponse& r);
// The answer to a browser's OPTIONS before it sends the request itself.
HttpResponse preflight();

HttpResponse answer(int status, const nlohmann::json& body);
HttpResponse refuse(int status, const std::string& sentence);
HttpResponse refuse(LimitId id);

// The refusals more than one route gives.
HttpResponse wrongMethod(const HttpRequest& request, const char* allowed);  // 405, with Allow
HttpResponse nothingAt(const std::string& path);                            // 404: the API's paths
HttpResponse noRun(std::int64_t id);                                        // 404
HttpResponse noRun(const std::string& path);                                // 404, the id as the path has it
HttpResponse databaseUnavailable();                                         // 503
HttpResponse databaseBusy(const char* what);                                // 503: "requests" or "runs" waiting
HttpResponse failedHere();                                                  // 500
HttpResponse operatorOnly(const char* what);  // 403: "removal" or "moderation", its token needed
HttpResponse operatorOff(const char* what);   // 403: the same without a token on this server

extern const char badBoard[];
extern const char badKey[];

// The sentence for a refusal of the HTTP server itself.
HttpResponse serverRefusal(HttpRefusal why);
