/*
 * Turns the command line into ServerOptions, checking values as it goes. readOptions walks the
 * arguments once, and the first one it cannot take ends the walk with a message and an exit
 * status. The address and the token file are read only after the walk, so the last one given
 * counts. Limits are the exception: they go straight into the limits table, not into the options.
 */
#include "server_options.h"

#include <fstream>
#include <iostream>
#include <thread>

#include "keys.h"
#include "limits.h"
#include "whole_number.h"

namespace {

const char usage[] =
    "usage: kwruns [--listen HOST:PORT] [--db sqlite:FILE | --db postgresql://...]\n"
    "              [--verifiers N] [--admin-token-file FILE] [--trust-proxy] [--limit NAME=VALUE]...\n"
    "       kwruns [--limit NAME=VALUE]... --report FILE\n"
    "The run archive's server. --listen defaults to 127.0.0.1:8080 (port 0: any free\n"
    "port; the first line printed names it), --db to sqlite:kwruns.sqlite in the\n"
    "working folder. --verifiers: how many recordings are verified at once, each in\n"
    "a process of its own (default: the machine's cores). --admin-token-file: the\n"
    "operator's token (its first line), which removes a run with DELETE /api/runs/ID.\n"
    "--trust-proxy: behind a reverse proxy on this machine, take the client's\n"
    "address from its X-Real-IP header. --report: the main board's rule and the\n"
    "plausibility report on the recording FILE (- for standard input; up to\n"
    "body_bytes, as the archive takes it), as JSON, up to its completing frame when\n"
    "it completes, else on all its frames.\n"
    "Limits (--limit NAME=VALUE changes one):\n";

// The token is the file's first line, without the line's end (\n or \r\n)
// or spaces around it.
std::optional<std::string> readToken(const std::string& path) {
    std::ifstream in(path);
    std::string token;
    // A missing or empty file fails here, a blank first line at the search below.
    if (!in || !std::getline(in, token)) return std::nullopt;
    const auto first = token.find_first_not_of(" \t\r");
    const auto last = token.find_last_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    token = token.substr(first, last - first + 1);
    // Counted after trimming, so spaces around a short token do not help it pass.
    if (token.size() < 16) return std::nullopt;
    return token;
}

// HOST:PORT into host and port; false when it does not read.
bool readListen(ServerOptions& options) {
    const std::string& listen = options.listen;
    // The last colon, because an IPv6 address has its own: "[::1]:8080" splits into "[::1]" and
    // 8080, and the brackets come off below to leave "::1".
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const auto port = wholeNumber(std::string_view(listen).substr(colon + 1), 0, 65535);
    if (!port) return false;
    options.port = int(*port);
    options.host = listen.substr(0, colon);
    std::string& host = options.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return true;
}

}  // namespace

// Returns the status so that a caller can write `return fail(...)`; in readOptions that fills the
// optional, which means do not serve.
int fail(const std::string& message) {
    std::cerr << "kwruns: " << message << "\n";
    return 2;
}

std::optional<int> readOptions(int argc, char** argv, ServerOptions& options) {
    std::string tokenFile;
    // hardware_concurrency may give 0 when the number of cores is unknown, hence the floor of 1.
    options.verifiers = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of its branches and ends up in
        // the final else, as incomplete.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            // The table shows the values in force, so a --limit before --help is seen in it and
            // one after is not.
            std::cout << usage << limitsTable();
            return 0;
        } else if (arg == "--listen" && hasValue) {
            options.listen = argv[++i];
        } else if (arg == "--db" && hasValue) {
            options.db = argv[++i];
        } else if (arg == "--admin-token-file" && hasValue) {
            tokenFile = argv[++i];
        } else if (arg == "--verifiers" && hasValue) {
            const std::string n = argv[++i];
            const auto verifiers = wholeNumber(n, 1, 256);
            if (!verifiers) return fail("--verifiers " + n + ": give a number from 1 to 256");
            options.verifiers = int(*verifiers);
        } else if (arg == "--limit" && hasValue) {
            std::string error;
            if (!setLimit(argv[++i], error)) return fail(error);
        } else if (arg == "--trust-proxy") {
            options.archive.trustProxy = true;
        } else {
            return fail("unknown or incomplete option '" + arg + "'\n" + usage + limitsTable());
        }
    }
    // Outside the loop so that the default address is split into host and port too.
    if (!readListen(options)) return fail("--listen " + options.listen + ": give HOST:PORT, such as 127.0.0.1:8080");
    if (!tokenFile.empty()) {
        const auto token = readToken(tokenFile);
        if (!token)
            return fail("--admin-token-file " + tokenFile + ": cannot read a token of 16 characters or more from it");
        // Only the hash goes into the options; the token itself ends with this block.
        options.archive.adminTokenHash = keyHash(*token);
    }
    return std::nullopt;
}
