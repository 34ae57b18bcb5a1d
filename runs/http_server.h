#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The archive's HTTP/1.1 server: Boost.Beast does the protocol, on one thread
// that waits on every connection at once (a connection costs a socket and a
// few kilobytes, never a thread). What it holds against clients that do not
// play fair is here, each bound stated in HttpLimits: a whole request within
// its deadline, idle connections closed, headers and bodies capped, and
// connections capped per address and in all. Pipelined requests are answered
// one after another, in order.

struct HttpLimits {
    std::chrono::milliseconds requestTime{10000};  // a whole request (headers and body), from its first byte
    std::chrono::milliseconds idleTime{5000};      // waiting for a request's first byte
    std::chrono::milliseconds writeTime{10000};    // an answer to reach a client that reads it
    std::size_t headerBytes = 8192;                // the request line and every header, in all
    std::size_t bodyBytes = 4u << 20;              // one request's body
    std::size_t bodiesBytes = 256u << 20;          // the bodies of every request held at once
    std::size_t connections = 1000;                // open at once, in all
    std::size_t connectionsPerAddress = 16;        // open at once from one address
    // A reverse proxy on this machine: its connections carry many clients, so
    // they count only in all, not as one address's.
    bool proxyOnLoopback = false;
};

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target before '?', as sent
    std::string query;   // after '?', as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peer;    // the client's address as the limits count it (see addressKey)
    bool fromLoopback = false;  // the connection comes from this machine (a proxy here, say)

    // The first header of this name (case-insensitive), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
    // The query's parameter, percent-decoded ('+' is a space); nullopt when
    // absent. queryReads() is false when the query does not decode.
    std::optional<std::string> param(std::string_view name) const;
    bool queryReads() const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a request, once, from any thread.
using Respond = std::function<void(HttpResponse)>;

// What the server refuses itself; the handlers word each.
enum class HttpRefusal {
    headersTooLarge,     // over headerBytes
    bodyTooLarge,        // over bodyBytes
    chunked,             // a body without its length
    notHttp,             // a request that does not read
    connections,         // as many connections as it takes
    addressConnections,  // as many from this address
    bodiesFull,          // as many bodies held as it takes
    failed,              // a handler threw
};

struct HttpHandlers {
    // After the request's head, before its body is read: a response refuses
    // it without reading the body (and the connection is closed after it).
    std::function<std::optional<HttpResponse>(const HttpRequest& head)> head;
    // The whole request.
    std::function<void(HttpRequest request, Respond respond)> request;
    // The answer to what the server refuses itself.
    std::function<HttpResponse(HttpRefusal why)> refusal;
};

// The address a client is counted by: an IPv4 address as it is (also one
// mapped into IPv6), an IPv6 address by its /64 (one subscriber's network).
// Empty when `text` is not an address.
std::string addressKey(const std::string& text);

class HttpServer {
public:
    HttpServer(HttpLimits limits, HttpHandlers handlers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (0: any free port) and returns the port; throws
    // std::runtime_error with the reason when it cannot.
    int listen(const std::string& host, int port);
    // Serves on the calling thread until stop().
    void run();
    // From any thread.
    void stop();

    struct Impl;  // the connections' shared state (http_server.cpp)

private:
    std::shared_ptr<Impl> impl_;
};
