// kwruns: the run archive. Takes recordings over HTTP, replays each with the
// world's own code, and ranks those that reach Level Complete alive.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "archive.h"
#include "keys.h"
#include "limits.h"
#include "store.h"

namespace {

const char usage[] =
    "usage: kwruns [--listen HOST:PORT] [--db sqlite:FILE | --db postgresql://...]\n"
    "              [--admin-token-file FILE] [--trust-proxy] [--limit NAME=VALUE]...\n"
    "The run archive's server. --listen defaults to 127.0.0.1:8080 (port 0: any free\n"
    "port; the first line printed names it), --db to sqlite:kwruns.sqlite in the\n"
    "working folder. --admin-token-file: the operator's token (its first line), which\n"
    "removes a run with DELETE /api/runs/ID. --trust-proxy: behind a reverse proxy on\n"
    "this machine, take the client's address from its X-Real-IP header.\n"
    "Limits (--limit NAME=VALUE changes one):\n";

int fail(const std::string& message) {
    std::cerr << "kwruns: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8080", db = "sqlite:kwruns.sqlite", tokenFile;
    Archive::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << usage << limitsTable();
            return 0;
        } else if (arg == "--listen" && hasValue) {
            listen = argv[++i];
        } else if (arg == "--db" && hasValue) {
            db = argv[++i];
        } else if (arg == "--admin-token-file" && hasValue) {
            tokenFile = argv[++i];
        } else if (arg == "--limit" && hasValue) {
            std::string error;
            if (!setLimit(argv[++i], error)) return fail(error);
        } else if (arg == "--trust-proxy") {
            options.trustProxy = true;
        } else {
            return fail("unknown or incomplete option '" + arg + "'\n" + usage + limitsTable());
        }
    }
    const auto colon = listen.rfind(':');
    int port = -1;
    if (colon != std::string::npos) {
        try {
            port = std::stoi(listen.substr(colon + 1));
        } catch (...) {
        }
    }
    if (colon == std::string::npos || colon == 0 || port < 0 || port > 65535)
        return fail("--listen " + listen + ": give HOST:PORT, such as 127.0.0.1:8080");
    const std::string host = listen.substr(0, colon);

    if (!tokenFile.empty()) {
        std::ifstream in(tokenFile);
        std::string token;
        if (!in || !std::getline(in, token) || token.size() < 16)
            return fail("--admin-token-file " + tokenFile + ": cannot read a token of 16 characters or more from it");
        options.adminTokenHash = keyHash(token);
    }

    std::unique_ptr<Database> writing, reading;
    try {
        writing = openDatabase(db);
        reading = openDatabase(db);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    Store store(std::move(writing)), reads(std::move(reading));
    try {
        store.ready();
        reads.ready();
    } catch (const Unavailable& e) {
        // PostgreSQL may come up after the server: it answers 503 until then.
        std::cerr << "kwruns: " << e.what() << "; answering \"unavailable\" until it is reachable\n";
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // SIGTERM and SIGINT stop the server cleanly; blocked here so that every
    // thread started below inherits the mask and one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(std::size_t(limit(LimitId::bodyBytes)));
    server.set_read_timeout(time_t(limit(LimitId::readTimeoutSeconds)), 0);
    server.set_write_timeout(time_t(limit(LimitId::readTimeoutSeconds)), 0);
    server.set_keep_alive_timeout(5);
    // The library's own options would let a second kwruns listen on the same
    // port beside this one (SO_REUSEPORT), sharing its clients between two
    // archives; SO_REUSEADDR alone lets a restart take the port back at once.
    int listening = -1;
    server.set_socket_options([&listening](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    Archive archive(store, reads, options);
    archive.install(server);

    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0) return fail("cannot listen on " + listen + ": " + std::strerror(errno));
    // The library listens with a queue of 5 connections. A burst of clients, or
    // a moment when the accepting thread does not run, overflows it: the kernel
    // then drops their first packets, and a request can come in only after the
    // server has given up waiting for it ("Read" errors under load). Listening
    // again on the bound socket sets the queue to the system's largest.
    if (listening < 0 || ::listen(listening, SOMAXCONN) != 0)
        return fail("cannot set the queue of connections on " + listen + ": " + std::strerror(errno));
    std::cout << "kwruns: listening on http://" << host << ":" << bound << " with " << store.kind() << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    stopper.detach();
    server.listen_after_bind();
    return 0;
}
