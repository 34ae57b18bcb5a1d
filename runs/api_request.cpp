/*
 * Reads an HTTP request into the fields the handlers work with: target, run id, client address,
 * body length, key and board. A field that does not read is kept as nullopt and not refused on the
 * spot, so each handler can decide whether it matters and which answer to give. The board query
 * and a moderator's reason have readers of their own, called just by the routes that take them. No
 * state is kept between requests.
 */
#include "api_request.h"

#include <algorithm>
#include <cctype>

#include "answers.h"
#include "limits.h"
#include "whole_number.h"

namespace {

// The key in "Authorization: Bearer KEY" (the scheme in any case): empty when
// there is no header, nullopt when it does not read.
std::optional<std::string> bearer(const HttpRequest& request) {
    const auto value = request.header("Authorization");
    if (!value) return std::string();
    std::string_view v = *value;
    const std::string_view scheme = "bearer";
    // A value that is no longer than the scheme has no key. This test also keeps v[i] in range
    // below and leaves at least one character for v.front() after the scheme is cut off.
    if (v.size() <= scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(v[i])) != scheme[i]) return std::nullopt;
    v.remove_prefix(scheme.size());
    if (v.front() != ' ' && v.front() != '\t') return std::nullopt;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return std::string(v);
}

std::optional<std::int64_t> bodyLength(const HttpRequest& request) {
    const auto length = request.header("Content-Length");
    return length ? wholeNumber(*length, 0, INT64_MAX) : std::optional<std::int64_t>(0);
}

std::optional<std::string> boardOf(const HttpRequest& request) {
    const std::string board = request.param("board").value_or("main");
    if (board != "main" && board != "open") return std::nullopt;
    return board;
}

std::string clientAddress(const HttpRequest& request, bool trustProxy) {
    // X-Real-IP counts only when the setting is on and the connection comes from this machine.
    // From elsewhere the sender could write any address there, and the limits per address would
    // count the wrong client. A header that addressKey cannot use falls back to the peer.
    if (trustProxy && request.fromLoopback) {
        const auto real = request.header("X-Real-IP");
        if (real) {
            const std::string key = addressKey(*real);
            if (!key.empty()) return key;
        }
    }
    return request.peer;
}

// "/api/runs/ID", "/api/runs/ID/replay", ".../approve" and ".../reject": one
// part at most (/approve/replay names no run).
void readRunPath(const std::string& path, ApiRequest& request) {
    const std::string prefix = "/api/runs/";
    if (path.rfind(prefix, 0) != 0) return;
    std::string_view rest(path);
    rest.remove_prefix(prefix.size());
    ApiTarget target = ApiTarget::run;
    const std::pair<const char*, ApiTarget> parts[] = {
        {"/replay", ApiTarget::replay}, {"/approve", ApiTarget::approve}, {"/reject", ApiTarget::reject}};
    for (const auto& [suffix, part] : parts) {
        const std::string_view s(suffix);
        // "12/replay" loses its suffix and leaves "12". "12/approve/replay" loses only "/replay",
        // and the remaining "12/approve" fails the digits test below, so the target stays none.
        // The size must be strictly greater, so that a suffix with no id before it is not taken.
        if (rest.size() > s.size() && rest.substr(rest.size() - s.size()) == s) {
            target = part;
            rest.remove_suffix(s.size());
            break;
        }
    }
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) return;
    request.target = target;
    // A number past the ids' range is no run: the same "no run" answer.
    request.id = wholeNumber(rest, 0, INT64_MAX).value_or(0);
}

// "TIME.ID.RANK", the board's cursors.
std::optional<BoardCursor> cursorOf(const std::string& text) {
    // With "83.12.51" the dots are at 2 and 5, which gives time 83, id 12 and rank 51. Without a
    // first dot, b takes a's npos, so one test covers both missing dots.
    const auto a = text.find('.'), b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos) return std::nullopt;
    const auto time = wholeNumber(std::string_view(text).substr(0, a), 0, INT64_MAX);
    const auto id = wholeNumber(std::string_view(text).substr(a + 1, b - a - 1), 1, INT64_MAX);
    const auto rank = wholeNumber(std::string_view(text).substr(b + 1), 1, INT64_MAX);
    if (!time || !id || !rank) return std::nullopt;
    return BoardCursor{*time, *id, *rank};
}

}  // namespace

ApiRequest readRequest(HttpRequest http, bool trustProxy) {
    ApiRequest r;
    if (http.path == "/api/runs") r.target = ApiTarget::runs;
    else if (http.path == "/api/board") r.target = ApiTarget::board;
    else readRunPath(http.path, r);
    r.address = clientAddress(http, trustProxy);
    r.length = bodyLength(http);
    r.key = bearer(http);
    r.board = boardOf(http);
    // The move comes last because the calls above still read http.
    r.http = std::move(http);
    return r;
}

bool formBody(const HttpRequest& request) {
    const std::string type = request.header("Content-Type").value_or("");
    // Only the start is compared, since a form's type usually goes on with parameters, such as
    // "multipart/form-data; boundary=...".
    return type.rfind("application/x-www-form-urlencoded", 0) == 0 || type.rfind("multipart/form-data", 0) == 0;
}

std::optional<HttpResponse> readBoardQuery(const ApiRequest& request, BoardQuery& q) {
    const HttpRequest& http = request.http;
    if (!http.queryReads() || !request.board) return refuse(400, badBoard);
    q.board = *request.board;
    const auto limitText = http.param("limit");
    // Without ?limit a page has 50 runs, or fewer if the configured maximum is lower. A limit that
    // is out of range is refused, not cut down to fit.
    const auto count = limitText ? wholeNumber(*limitText, 1, limit(LimitId::boardPage))
                                 : std::optional<std::int64_t>(std::min<std::int64_t>(50, limit(LimitId::boardPage)));
    if (!count) return refuse(LimitId::boardPage);
    q.limit = *count;
    const auto offsetText = http.param("offset");
    const auto offset = offsetText ? wholeNumber(*offsetText, 0, limit(LimitId::boardOffset))
                                   : std::optional<std::int64_t>(0);
    if (!offset) return refuse(LimitId::boardOffset);
    q.offset = *offset;
    for (const char* side : {"after", "before"}) {
        const auto text = http.param(side);
        if (!text) continue;
        const auto cursor = cursorOf(*text);
        // The offset's text is tested, not its value, so even offset=0 rules out a cursor. "after"
        // is read first, so when both are given it is "before" that finds the other set. This
        // relies on q arriving with neither cursor filled in.
        if (!cursor || offsetText || (q.after || q.before))
            return refuse(400, std::string(side) +
                                   " must be a page's next or previous field (TIME.ID.RANK), given alone "
                                   "without offset or the other");
        (side == std::string("after") ? q.after : q.before) = cursor;
    }
    return std::nullopt;
}

std::optional<std::string> reasonOf(const std::string& body) {
    const auto first = body.find_first_not_of(" \t\r\n");
    // The size is checked before trimming, so surrounding blanks count towards the 500 bytes. As
    // some character is not blank, the search for the last one below cannot fail.
    if (first == std::string::npos || body.size() > reasonBytes) return std::nullopt;
    std::string reason = body.substr(first, body.find_last_not_of(" \t\r\n") - first + 1);
    // As plain char may be signed, bytes of UTF-8 letters could come out negative and pass for
    // control characters; unsigned char prevents that. A line break inside the text is refused, as
    // only the ends were trimmed.
    for (const unsigned char c : reason)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (reason.back() != '.' && reason.back() != '!' && reason.back() != '?') reason += '.';
    return reason;
}
