/*
 * Maps the archive's HTTP API onto three worker threads: one replays recordings, one writes to the
 * database and one reads from it. A submission passes the cheap checks first (rate, name, board,
 * body, key), then the verifier, then the store, and the first failure ends it with a JSON error.
 * Board and run lookups use the reading store, so they do not queue behind submissions. These API
 * handlers run inside a wrapper that turns exceptions into 503 or 500, while separate hooks serve
 * browsers on other origins and reword what the HTTP library refuses itself.
 */
#include "archive.h"

#include <httplib.h>

#include <charconv>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "keys.h"
#include "limits.h"
#include "names.h"
#include "verify.h"

using nlohmann::json;

namespace {

// Quoted to clients in the error handler's sentences, so it has to change together with the routes
// in install.
const char apiPaths[] = "POST /api/runs?name=NAME, GET /api/board, GET /api/runs/ID and GET /api/runs/ID/replay";

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // The replace handler puts U+FFFD where a string is not valid UTF-8. With the default, dump
    // would throw, and some strings here, such as a request's path, come from the client.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// Refusals share the shape {"error": sentence}. It returns void, so a handler can refuse and leave
// in one statement.
void refuse(httplib::Response& res, int status, const std::string& sentence) {
    answer(res, status, json{{"error", sentence}});
}

// A whole number from `text`, within [minimum, maximum]; nullopt otherwise.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t minimum, std::int64_t maximum) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" stops at the 'a' and is refused, and a number too
    // large for 64 bits sets ec. "-5" parses, but falls to the minimum check when that is 0 or 1.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime_r fills the caller's own struct; plain gmtime shares one buffer among the threads
    // that serve requests.
    gmtime_r(&now, &parts);
    // The result takes 20 characters, as in 2026-01-01T00:00:00Z, plus the terminating zero.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The key in "Authorization: Bearer KEY": empty when there is no header, nullopt when it does not read.
std::optional<std::string> bearer(const httplib::Request& req) {
    if (!req.has_header("Authorization")) return std::string();
    const std::string value = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // rfind with position 0 can match only at the start, so this is a prefix test: "Basic abc"
    // gives nullopt, which callers must tell apart from the empty string for no header.
    if (value.rfind(scheme, 0) != 0) return std::nullopt;
    return value.substr(scheme.size());
}

// The routes let only digits through, so nullopt here means 0 or a number above INT64_MAX.
// Handlers answer that with 404, like an id that is not stored.
std::optional<std::int64_t> runId(const httplib::Request& req) {
    return wholeNumber(req.matches[1].str(), 1, INT64_MAX);
}

}  // namespace

// Keeps references to both stores, so they must outlive the Archive. The queue sizes are read from
// the limits here, once: a limit changed later does not resize them. With waitingRuns at 8, the
// database and reading threads would each let 32 requests wait.
Archive::Archive(Store& writes, Store& reads, Options options)
    : store_(writes),
      reads_(reads),
      options_(std::move(options)),
      verifier_(std::size_t(limit(LimitId::waitingRuns))),
      database_(std::size_t(limit(LimitId::waitingRuns)) * 4),
      reader_(std::size_t(limit(LimitId::waitingRuns)) * 4) {}

// The handlers capture `this`, so the Archive must live as long as the server can still call them.
void Archive::install(httplib::Server& server) {
    // Every answer runs this: the database down is "try again", anything else
    // a failure the operator sees in the log.
    auto guarded = [](auto handler) {
        return [handler](const httplib::Request& req, httplib::Response& res) {
            // Unavailable derives from std::exception, so its catch has to stand first, or a
            // database that is down would answer 500 instead of 503. The exception's text goes to
            // the log only; the client gets a general sentence.
            try {
                handler(req, res);
            } catch (const Unavailable& e) {
                std::cerr << "kwruns: " << e.what() << "\n";
                refuse(res, 503, "the archive's database is unavailable; try again in a moment");
            } catch (const std::exception& e) {
                std::cerr << "kwruns: " << req.method << " " << req.path << ": " << e.what() << "\n";
                refuse(res, 500, "the archive failed on this request; try again later");
            }
        };
    };
    // A job on the database thread, or "busy".
    auto onDatabase = [this](auto job) {
        // An empty result means the queue was full and the job did not run. Throwing Unavailable
        // turns that into the wrapper's 503, so this may be called only from a guarded handler.
        auto result = database_.call(std::move(job));
        if (!result) throw Unavailable("the database thread has too many requests waiting");
        return *result;
    };
    // Same contract as onDatabase, on the reading thread. A job may itself return an empty
    // optional: that comes back as a value, while a full queue throws, so "not found" and "busy"
    // stay distinct.
    auto onReader = [this](auto job) {
        auto result = reader_.call(std::move(job));
        if (!result) throw Unavailable("the reading thread has too many requests waiting");
        return *result;
    };

    server.Post("/api/runs", guarded([this, onDatabase](const httplib::Request& req, httplib::Response& res) {
        std::string address = req.remote_addr;
        // The header counts only when the connection comes from this machine and the option is on.
        // Otherwise a client could name the address its submissions are counted under.
        if (options_.trustProxy && (address == "127.0.0.1" || address == "::1") && req.has_header("X-Real-IP"))
            address = req.get_header_value("X-Real-IP");
        // Stands before the other checks, so submissions refused further down have passed through
        // the rate limit as well.
        if (!rate_.allow(address, limit(LimitId::submissionsPerMinute)))
            return refuse(res, refusalStatus(LimitId::submissionsPerMinute), refusal(LimitId::submissionsPerMinute));
        const std::string name = req.get_param_value("name");
        if (!validName(name))
            return refuse(res, refusalStatus(LimitId::nameCharacters), refusal(LimitId::nameCharacters));
        const std::string board = req.has_param("board") ? req.get_param_value("board") : "main";
        if (board != "main" && board != "open")
            return refuse(res, 400, "board must be main (the default) or open");
        if (req.body.empty())
            return refuse(res, 400, "the request has no recording; send the replay file as the request body");
        if (std::int64_t(req.body.size()) > limit(LimitId::bodyBytes))
            return refuse(res, refusalStatus(LimitId::bodyBytes), refusal(LimitId::bodyBytes));
        // An empty key passes here: whether the name needs one is known only to the store. A key
        // of the wrong form is refused now, before a replay is spent on it.
        const auto key = bearer(req);
        if (!key || (!key->empty() && !looksLikeKey(*key)))
            return refuse(res, 401, "the key does not read; send the key the archive gave with the name's first run, "
                                    "as Authorization: Bearer KEY");

        // The handler waits for the verdict, which is why the job can use the request's body by
        // reference. No verdict at all means the verifier's queue was full, which is different
        // from a recording that was refused.
        const auto verdict = verifier_.call([&req] { return verifyRecording(req.body); });
        if (!verdict) return refuse(res, refusalStatus(LimitId::waitingRuns), refusal(LimitId::waitingRuns));
        if (!verdict->accepted) return refuse(res, verdict->status, verdict->error);
        // Main is the default board, so a valid run that does not qualify for it is refused unless
        // the client asked for "open". Nothing is stored in that case.
        if (board == "main" && !verdict->mainBoard) return refuse(res, 422, verdict->mainBoardRefusal);

        NewRun run;
        run.name = name;
        // The verdict decides the board, not the parameter: a run sent with board=open that
        // qualifies for main is stored, and answered, as a main run.
        run.mainBoard = verdict->mainBoard;
        run.ticks = verdict->ticks;
        run.frequency = verdict->frequency;
        run.timeNs = verdict->timeNs;
        run.frames = verdict->frames;
        run.completionFrame = verdict->completionFrame;
        run.hash = verdict->hash;
        run.submittedAt = utcNow();
        run.finalLine = verdict->finalLine;
        run.recording = verdict->recording;
        // The store is handed hashes only; the plain keys stay in this handler.
        const std::string givenKeyHash = key->empty() ? "" : keyHash(*key);
        // Made for each submission that gets this far, because only the store can tell whether the
        // name is new. Unless the store reports a claim, the key is dropped without being sent.
        const std::string freshKey = newKey();
        const std::string freshKeyHash = keyHash(freshKey);
        const Submitted s =
            onDatabase([&] { return store_.submit(run, givenKeyHash, freshKeyHash); });
        // The three refusals return from the handler; only an accepted run goes on past the
        // switch. For a duplicate, s.id is the run already stored.
        switch (s.outcome) {
        case Outcome::keyNeeded:
            return refuse(res, 401, "this name is claimed; send its key as Authorization: Bearer KEY, "
                                    "or choose another name");
        case Outcome::wrongKey:
            return refuse(res, 403, "the key does not match this name; send the key you got with the name's first run");
        case Outcome::duplicate:
            return refuse(res, 409, "this recording is already in the archive, as run " + std::to_string(s.id));
        case Outcome::accepted:
            break;
        }
        json body{{"id", s.id},
                  {"rank", s.rank},
                  {"time", runSeconds(run.ticks, run.frequency)},
                  {"board", run.mainBoard ? "main" : "open"}};
        // The only time the plain key is sent: the store got just its hash, so it cannot be given
        // out again.
        if (s.claimed) body["key"] = freshKey;
        res.set_header("Location", "/api/runs/" + std::to_string(s.id));
        answer(res, 201, body);
    }));

    server.Get("/api/board", guarded([onReader, this](const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.has_param("board") ? req.get_param_value("board") : "main";
        if (board != "main" && board != "open")
            return refuse(res, 400, "board must be main (the default) or open");
        // Capping the offset at half the range leaves room to add a page size to it without
        // overflow.
        const auto offset = req.has_param("offset") ? wholeNumber(req.get_param_value("offset"), 0, INT64_MAX / 2)
                                                    : std::optional<std::int64_t>(0);
        // The default is 50, or the page limit if that is lower: a limit of 20 gives 20, one of
        // 100 gives 50. A value outside the range is refused rather than clamped.
        const auto count = req.has_param("limit")
                               ? wholeNumber(req.get_param_value("limit"), 1, limit(LimitId::boardPage))
                               : std::optional<std::int64_t>(std::min<std::int64_t>(50, limit(LimitId::boardPage)));
        if (!offset || !count) return refuse(res, refusalStatus(LimitId::boardPage), refusal(LimitId::boardPage));
        const BoardPage page = onReader([&] { return reads_.board(board, *offset, *count); });
        // Starts as an array so that a page without runs is sent as [] and not as null.
        json runs = json::array();
        for (const BoardEntry& e : page.runs)
            runs.push_back({{"rank", e.rank},
                            {"id", e.id},
                            {"name", e.name},
                            {"time", runSeconds(e.ticks, e.frequency)},
                            {"date", e.date}});
        // Sends back the offset and limit in force, so a client that gave neither learns the
        // defaults.
        answer(res, 200,
               json{{"board", board}, {"offset", *offset}, {"limit", *count}, {"total", page.total}, {"runs", runs}});
    }));

    // The library matches the pattern against the whole path, so this route does not take /replay
    // requests.
    server.Get(R"(/api/runs/([0-9]+))", guarded([onReader, this](const httplib::Request& req, httplib::Response& res) {
        const auto id = runId(req);
        // An id that does not fit skips the reading thread and ends in the same 404 as an unknown
        // one.
        const auto info = id ? onReader([&] { return reads_.run(*id); }) : std::nullopt;
        if (!info) return refuse(res, 404, "there is no run " + req.matches[1].str() + " in the archive");
        answer(res, 200,
               json{{"id", info->id},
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
                    {"replay", "/api/runs/" + std::to_string(info->id) + "/replay"}});
    }));

    server.Get(R"(/api/runs/([0-9]+)/replay)",
               guarded([onReader, this](const httplib::Request& req, httplib::Response& res) {
                   const auto id = runId(req);
                   const auto recording = id ? onReader([&] { return reads_.recording(*id); }) : std::nullopt;
                   if (!recording)
                       return refuse(res, 404, "there is no run " + req.matches[1].str() + " in the archive");
                   // `id` is set here, since a recording can only have come from a lookup by id.
                   res.set_header("Content-Disposition",
                                  "attachment; filename=\"kwshooter-run-" + std::to_string(*id) + ".replay\"");
                   res.set_content(*recording, "text/plain; charset=us-ascii");
               }));

    server.Delete(R"(/api/runs/([0-9]+))", guarded([onDatabase, this](const httplib::Request& req,
                                                                      httplib::Response& res) {
        // Without a token hash, removal is refused before the request's token is looked at.
        if (options_.adminTokenHash.empty())
            return refuse(res, 403, "removal is off on this server; start it with --admin-token-file FILE");
        const auto token = bearer(req);
        // The token is not held to the form of a name's key, since the operator chooses it.
        // Comparing hashes gives sameHash two strings of equal length whatever was sent.
        if (!token || token->empty() || !sameHash(keyHash(*token), options_.adminTokenHash))
            return refuse(res, 403, "removal needs the operator's token as Authorization: Bearer TOKEN");
        const auto id = runId(req);
        // Removal is a write, so it runs on the same thread and store as submissions. An id that
        // does not fit never reaches the database.
        const bool removed = id && onDatabase([&] { return store_.remove(*id); });
        if (!removed) return refuse(res, 404, "there is no run " + req.matches[1].str() + " in the archive");
        answer(res, 200, json{{"removed", *id}});
    }));

    // The library reads a form's body as parameters (and refuses one over 8
    // KiB itself): a recording is sent as it is, never as a form.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string type = req.get_header_value("Content-Type");
        // Only the start is compared, because the type may carry parameters, as in
        // "multipart/form-data; boundary=...". curl labels --data-binary as a form by default,
        // hence the header in the advice below.
        if (req.method != "POST" || (type.rfind("application/x-www-form-urlencoded", 0) != 0 &&
                                     type.rfind("multipart/form-data", 0) != 0))
            return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, 415, "send the recording itself as the body, as Content-Type: text/plain "
                         "(curl: --data-binary @FILE -H 'Content-Type: text/plain')");
        res.set_header("Access-Control-Allow-Origin", "*");
        return httplib::Server::HandlerResponse::Handled;
    });

    // The board page and the game page may be on another address than the
    // archive: any origin may read it and submit (the key is the only right).
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        // DELETE is not listed, so a browser will not send a removal from a page on another
        // origin.
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "86400");
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
        // Recordings are text that clients sent in; nosniff keeps a browser from treating one as
        // another type. no-store matters because ranks change with new runs and an accepted
        // submission's answer can hold a key.
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-store");
    });
    // What the library refuses itself (a path outside the API, a body over
    // the limit, a request that does not read) in the same JSON.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The library calls this for error statuses in general, including those set by refuse. A
        // body means the answer is already worded and must be left alone.
        if (!res.body.empty()) return;
        if (res.status == 404)
            refuse(res, 404, "there is nothing at " + req.path + "; the API is " + apiPaths);
        else if (res.status == 413)
            refuse(res, 413, refusal(LimitId::bodyBytes));
        else if (res.status == 408)
            refuse(res, 408, refusal(LimitId::readTimeoutSeconds));
        else
            refuse(res, res.status, "the request does not read as HTTP the archive takes; the API is " +
                                        std::string(apiPaths));
        res.set_header("Access-Control-Allow-Origin", "*");
    });
}
