/*
 * Serves HTTP/1.1 on one thread, with asynchronous reads and writes. An accepted connection is
 * counted against the limits and becomes a session, or gets a refusal and is closed. A session
 * loops: wait for bytes, read the head, let the head handler refuse it, reserve room for the body,
 * read it, hand the request over, write the answer, wait again. Handlers may answer from other
 * threads; their answers are posted back to the server's thread, which alone touches a session's
 * stream. Pending operations own the session, and while a handler works the server's `waiting` map
 * does.
 */
#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <charconv>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Header names are compared without regard to case. The casts matter: tolower is undefined for a
// negative char.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of a query's part; nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> decoded(std::string_view part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '+') {
            out += ' ';
        } else if (part[i] == '%') {
            // Two characters must follow the '%': "%41" has them and gives 'A', "%4" does not and
            // fails the whole part.
            if (i + 2 >= part.size()) return std::nullopt;
            const int hi = hexDigit(part[i + 1]), lo = hexDigit(part[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += part[i];
        }
    }
    return out;
}

// Each "name=value" of a query, decoded; nullopt when one does not decode.
std::optional<std::vector<std::pair<std::string, std::string>>> parameters(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        // Split before decoding, so that an encoded '=' or '&' stays part of its name or value. A
        // part without '=' is a name with an empty value.
        const auto eq = part.find('=');
        auto name = decoded(part.substr(0, eq));
        auto value = decoded(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        out.emplace_back(std::move(*name), std::move(*value));
    }
    return out;
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    // The first of several headers with the same name wins.
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

std::optional<std::string> HttpRequest::param(std::string_view name) const {
    const auto all = parameters(query);
    // One part that does not decode hides all the others as well. To the caller this looks like a
    // missing parameter; queryReads tells the two apart.
    if (!all) return std::nullopt;
    for (const auto& [n, v] : *all)
        if (n == name) return v;
    return std::nullopt;
}

bool HttpRequest::queryReads() const { return parameters(query).has_value(); }

// The key under which connections are counted for a client: an IPv4 address whole, an IPv6 address
// by its first 64 bits, since one client commonly has all the addresses below such a prefix. Text
// that is no address gives an empty key.
std::string addressKey(const std::string& text) {
    boost::system::error_code ec;
    net::ip::address address = net::ip::make_address(text, ec);
    if (ec) return {};
    // An IPv4 client on an IPv6 socket shows up in mapped form; unwrapped, it gets the same key as
    // over IPv4, and not one /64 shared by all IPv4 clients.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    if (address.is_v4()) return address.to_string();
    auto bytes = address.to_v6().to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return net::ip::address_v6(bytes).to_string() + "/64";
}

namespace {

// Lets another thread hand an answer to the server's thread while the server
// exists, and drop it once the server is gone.
struct Gate {
    std::mutex mutex;
    // Null before the server is set up and after it is gone; read and changed under the mutex.
    net::io_context* io = nullptr;
};

// What every connection shares: the counts that the limits hold, under one
// lock (a session's last owner may be a handler's thread).
struct Counts {
    std::mutex mutex;
    std::size_t open = 0;
    // Holds addresses with a connection open; an entry goes when its count reaches 0, so the map
    // does not grow with each client ever seen.
    std::map<std::string, std::size_t> perAddress;
    std::size_t bodiesHeld = 0;
};

}  // namespace

struct HttpServer::Impl {
    HttpLimits limits;
    HttpHandlers handlers;
    Counts counts;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // Sessions whose request a handler holds: kept here, on the server's
    // thread, until the answer comes.
    std::map<void*, std::shared_ptr<void>> waiting;
    net::io_context io{1};  // last: destroyed first, with every connection's handlers
    tcp::acceptor acceptor{io};

    Impl(HttpLimits l, HttpHandlers h) : limits(l), handlers(std::move(h)) {
        std::lock_guard lock(gate->mutex);
        gate->io = &io;
    }
    // The gate closes first, so that no answer can reach `io` any more. Then the waiting sessions
    // go while `io` and `counts` still exist: their sockets need the one, their destructors the
    // other.
    ~Impl() {
        {
            std::lock_guard lock(gate->mutex);
            gate->io = nullptr;
        }
        waiting.clear();
    }

    void accept();
    void turnAway(tcp::socket socket, HttpRefusal why);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    // accept() has already counted this connection; the destructor takes it off again, so a
    // session is made once for each count.
    Session(HttpServer::Impl& server, tcp::socket socket, std::string address, bool loopback)
        : server_(server), stream_(std::move(socket)), address_(std::move(address)), loopback_(loopback) {}

    ~Session() {
        std::lock_guard lock(server_.counts.mutex);
        // Gives back room still reserved when the connection ends without an answer, as when the
        // client leaves in the middle of its body.
        server_.counts.bodiesHeld -= heldBody_;
        --server_.counts.open;
        auto at = server_.counts.perAddress.find(address_);
        if (at != server_.counts.perAddress.end() && --at->second == 0) server_.counts.perAddress.erase(at);
    }

    void start() { waitForRequest(); }

private:
    const HttpLimits& limits() const { return server_.limits; }

    // Between requests a connection may be silent for idleTime; the stricter deadline of a request
    // does not run yet. The callback's `self` is what keeps the session alive: a path that starts
    // no new operation lets it be destroyed.
    void waitForRequest() {
        if (buffer_.size() > 0) return readHead();  // a pipelined request is here already
        stream_.expires_after(limits().idleTime);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->close();
                                    self->buffer_.commit(n);
                                    self->readHead();
                                });
    }

    // The whole request's deadline starts with its first byte.
    void readHead() {
        stream_.expires_after(limits().requestTime);
        // A Beast parser reads one message, so each request on a kept connection gets a new one.
        // Bytes read too far stay in buffer_ for the next.
        parser_.emplace();
        parser_->header_limit(std::uint32_t(limits().headerBytes));
        parser_->body_limit(limits().bodyBytes);
        headBytes_ = 0;
        readHeadPart();
    }

    // The parser's own header limit holds each piece it is given, not their
    // sum (a header sent a little at a time passes it): the sum is counted here.
    void readHeadPart() {
        http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec,
                                                                                         std::size_t n) {
            self->headBytes_ += n;
            // Checked before the end of the header is, so a header that completes with its last
            // piece but is too long in sum is refused too.
            if (!ec && self->headBytes_ > self->limits().headerBytes) ec = http::error::header_limit;
            if (ec || self->parser_->is_header_done()) return self->onHead(ec);
            self->readHeadPart();
        });
    }

    void onHead(beast::error_code ec) {
        if (ec == http::error::header_limit) return refuse(HttpRefusal::headersTooLarge);
        // Can come up with the head already: the parser checks a stated length against body_limit
        // before any body is read.
        if (ec == http::error::body_limit) return refuse(HttpRefusal::bodyTooLarge);
        // The client has gone or run out of time, so there is nobody to answer: close without a
        // refusal. Other errors mean bytes that are not HTTP and do get one.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::connection_reset || ec == net::error::operation_aborted)
            return close();
        if (ec) return refuse(HttpRefusal::notHttp);

        const auto& head = parser_->get();
        // On a kept connection the last request was moved to its handler; start from an empty one,
        // or headers would add up.
        request_ = HttpRequest{};
        request_.method = std::string(head.method_string());
        const std::string_view target(head.target().data(), head.target().size());
        // Path and query are passed on as sent; the query is decoded when a parameter is asked
        // for.
        const auto q = target.find('?');
        request_.path = std::string(target.substr(0, q));
        if (q != std::string_view::npos) request_.query = std::string(target.substr(q + 1));
        for (const auto& field : head) request_.headers.emplace_back(field.name_string(), field.value());
        request_.peer = address_;
        request_.fromLoopback = loopback_;
        keepAlive_ = head.keep_alive();

        // A body is taken only with its length said first: then it can be
        // refused before a byte of it is read, and the bodies held stay counted.
        const bool chunked = head.chunked();
        const auto length = parser_->content_length();
        if (chunked) return refuse(HttpRefusal::chunked);
        const std::size_t bodyBytes = length ? std::size_t(*length) : 0;
        if (bodyBytes > limits().bodyBytes) return refuse(HttpRefusal::bodyTooLarge);
        // Before any room is reserved, so that a request refused by its head takes nothing from
        // the budget for bodies. The answer closes the connection.
        if (auto answer = server_.handlers.head(request_)) return send(std::move(*answer), true);
        if (bodyBytes > 0) {
            std::lock_guard lock(server_.counts.mutex);
            // The full stated length is reserved before reading, so many bodies arriving at once
            // cannot pass the total together. With 100 bytes allowed and 70 held, a body of 30
            // fits and one of 31 is refused.
            if (server_.counts.bodiesHeld + bodyBytes > limits().bodiesBytes) {
                heldBody_ = 0;
            } else {
                server_.counts.bodiesHeld += bodyBytes;
                heldBody_ = bodyBytes;
            }
        }
        // Outside the lock on purpose: refuse() ends in send(), which locks the same mutex.
        if (bodyBytes > 0 && heldBody_ == 0) return refuse(HttpRefusal::bodiesFull);

        // No body to come: the request is whole with its head.
        if (parser_->is_done()) return onRequest();
        const auto expect = head[http::field::expect];
        if (sameName(std::string_view(expect.data(), expect.size()), "100-continue")) {
            // The client waits for this before it sends the body.
            static const std::string go = "HTTP/1.1 100 Continue\r\n\r\n";
            // The buffer only points at the text, which must outlive the write; hence `go` is
            // static.
            net::async_write(stream_, net::buffer(go), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    // Still under the deadline set in readHead, so a body sent slowly cannot stretch the request's
    // time.
    void readBody() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec == http::error::body_limit) return self->refuse(HttpRefusal::bodyTooLarge);
            if (ec) return self->close();  // the deadline passed, or the client left
            self->onRequest();
        });
    }

    void onRequest() {
        // The body moves into the request without a copy, and the parser goes, so that send()
        // takes the request as fully read and can keep the connection.
        request_.body = std::move(parser_->get().body());
        parser_.reset();
        stream_.expires_never();  // while a handler works on it
        auto self = shared_from_this();
        // No read or write is pending from here on, and `respond` holds only a weak pointer, so
        // this entry alone keeps the session alive. It stays until send() or the server's end: a
        // handler has to answer sooner or later.
        server_.waiting[this] = self;
        // Shared by all copies of `respond`: the first answer counts and later ones are dropped,
        // from whatever thread they come. This also covers a handler that answers and then throws.
        auto answered = std::make_shared<std::atomic_bool>(false);
        std::weak_ptr<Session> weak = self;
        std::shared_ptr<Gate> gate = server_.gate;
        Respond respond = [weak, gate, answered](HttpResponse response) {
            if (answered->exchange(true)) return;
            // Held across the post, so that the server cannot be destroyed between the check and
            // the use of `io`.
            std::lock_guard lock(gate->mutex);
            if (!gate->io) return;
            // Posted even when the handler answers at once on the server's thread, so send() never
            // runs inside the handler's call.
            net::post(*gate->io, [weak, response = std::move(response)]() mutable {
                if (auto session = weak.lock()) session->send(std::move(response), false);
            });
        };
        try {
            server_.handlers.request(std::move(request_), respond);
        } catch (const std::exception& e) {
            std::cerr << "kwruns: a request failed: " << e.what() << "\n";
            respond(server_.handlers.refusal(HttpRefusal::failed));
        }
    }

    void refuse(HttpRefusal why) { send(server_.handlers.refusal(why), true); }

    void send(HttpResponse answer, bool closeAfter) {
        auto self = shared_from_this();
        // `self` above holds the session now; without it, erasing the entry could destroy it here.
        server_.waiting.erase(this);
        {
            // The reservation ends with the answer, and is zeroed so that the destructor does not
            // subtract it a second time.
            std::lock_guard lock(server_.counts.mutex);
            server_.counts.bodiesHeld -= heldBody_;
            heldBody_ = 0;
        }
        // A request whose body was not read leaves the connection unreadable.
        if (parser_ && !parser_->is_done()) closeAfter = true;
        // A request without a body, answered from its head, still has its parser here.
        if (parser_ && parser_->is_done()) parser_.reset();
        // The client's own wish to close, read from its head, counts as much as ours.
        closeAfter_ = closeAfter || !keepAlive_;
        response_ = {};
        response_.version(11);
        response_.result(unsigned(answer.status));
        response_.set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers) response_.insert(name, value);
        response_.body() = std::move(answer.body);
        response_.keep_alive(!closeAfter_);
        // Sets Content-Length from the body, so it has to come after the body is in place.
        response_.prepare_payload();
        stream_.expires_after(limits().writeTime);
        // A refused body that its client may still be sending (a head that
        // read, with a length): at most that much is read and dropped.
        const std::size_t unread = parser_ && parser_->is_header_done() && !parser_->is_done()
                                       ? std::size_t(parser_->content_length_remaining().value_or(0))
                                       : 0;
        // response_ is a member because the write reads from it until the callback runs.
        http::async_write(stream_, response_, [self, unread](beast::error_code ec, std::size_t) {
            if (!ec && unread > 0) return self->linger(unread);
            if (ec || self->closeAfter_) return self->close();
            self->waitForRequest();
        });
    }

    // A client refused before its body was read may still be sending it:
    // closed at once, the connection would be reset under it and the refusal
    // lost. So the sending side closes first and what still comes is read
    // and dropped, for a bounded while and a bounded number of bytes.
    void linger(std::size_t unread) {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // One deadline for the whole draining: drain() does not renew it, so a trickle of bytes
        // cannot hold the connection longer.
        stream_.expires_after(std::chrono::seconds(2));
        drain(std::min(unread, limits().bodyBytes));
    }
    void drain(std::size_t left) {
        if (left == 0) return close();
        // Reads into one fixed buffer whose content is never looked at. With 40000 bytes left and
        // full reads of 16384, the count goes 23616, 7232, 0.
        stream_.async_read_some(net::buffer(discard_), [self = shared_from_this(), left](beast::error_code ec,
                                                                                           std::size_t n) {
            if (ec) return self->close();
            self->drain(n >= left ? 0 : left - n);
        });
    }

    // Errors are ignored, as the client may have closed first. The session itself goes when its
    // last owner does.
    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    bool loopback_ = false;
    std::size_t heldBody_ = 0;
    std::size_t headBytes_ = 0;
    HttpRequest request_;
    http::response<http::string_body> response_;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    std::array<char, 16384> discard_;
};

}  // namespace

// A connection over a limit gets its refusal in one write, at once, and is
// closed: nothing of it is read or kept.
void HttpServer::Impl::turnAway(tcp::socket socket, HttpRefusal why) {
    // Written out by hand, as there is no session or parser for this connection.
    const HttpResponse answer = handlers.refusal(why);
    std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                       std::string(http::obsolete_reason(http::status(unsigned(answer.status)))) + "\r\n";
    text += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers) text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
    boost::system::error_code ignored;
    // The write below blocks the only thread otherwise; a client that takes nothing must not hold
    // up the others.
    socket.non_blocking(true, ignored);
    socket.write_some(net::buffer(text), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void HttpServer::Impl::accept() {
    // One accept is pending at a time, and its callback starts the next, until the acceptor is
    // closed.
    acceptor.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            boost::system::error_code endpointError;
            const auto peer = socket.remote_endpoint(endpointError);
            const std::string address = endpointError ? std::string() : addressKey(peer.address().to_string());
            // Two tests, as neither is enough: an IPv4 loopback address in mapped form is found
            // only by its key, and the IPv6 one only by the address, since its key has been cut to
            // a /64.
            const bool loopback = !endpointError && (address.rfind("127.", 0) == 0 || peer.address().is_loopback());
            enum { fine, full, addressFull } verdict = fine;
            {
                std::lock_guard lock(counts.mutex);
                // The total is checked first and holds for everyone. A proxy on this machine is
                // exempt from the limit for one address, because all its clients arrive from the
                // same one.
                if (counts.open >= limits.connections)
                    verdict = full;
                else if (counts.perAddress[address] >= limits.connectionsPerAddress &&
                         !(loopback && limits.proxyOnLoopback))
                    verdict = addressFull;
                else {
                    ++counts.open;
                    ++counts.perAddress[address];
                }
                // Looking an address up with [] adds it, so a refused one with no open connection
                // is taken out again.
                if (verdict != fine && counts.perAddress[address] == 0) counts.perAddress.erase(address);
            }
            // After the lock is released, so that neither the refusal's write nor a session's
            // start runs under it.
            if (verdict == full)
                turnAway(std::move(socket), HttpRefusal::connections);
            else if (verdict == addressFull)
                turnAway(std::move(socket), HttpRefusal::addressConnections);
            else {
                boost::system::error_code ignored;
                // Sends small answers at once instead of waiting to fill a packet.
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Session>(*this, std::move(socket), address, loopback)->start();
            }
        } else if (ec == net::error::no_descriptors) {
            std::cerr << "kwruns: out of file descriptors; connections wait until some close\n";
        }
        accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, HttpHandlers handlers)
    : impl_(std::make_shared<Impl>(limits, std::move(handlers))) {}

HttpServer::~HttpServer() = default;

// Returns the port really bound, which matters for port 0, where the system picks a free one.
// Connections are accepted once run() is called.
int HttpServer::listen(const std::string& host, int port) {
    boost::system::error_code ec;
    // No name is looked up: the host is an IP address, or "localhost", taken as the IPv4 loopback.
    const auto address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) throw std::runtime_error(host + " is not an IP address");
    const tcp::endpoint endpoint(address, std::uint16_t(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR alone: a restart takes the port back at once, and a second
    // server cannot listen on it beside the first (no SO_REUSEPORT).
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    // Each step above is skipped after a failure, so this reports the first error and not a later
    // one.
    if (ec) throw std::runtime_error(ec.message());
    impl_->accept();
    return acceptor.local_endpoint().port();
}

// Blocks its caller, whose thread becomes the server's thread. Only one thread may be in here:
// sessions take no lock around their own state.
void HttpServer::run() { impl_->io.run(); }

void HttpServer::stop() {
    // Posted, so that stop() may be called from another thread while the acceptor is touched only
    // on the server's. The raw pointer is enough, as `io` belongs to the same Impl. Answers not
    // yet written are not waited for.
    net::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->io.stop();
    });
}
