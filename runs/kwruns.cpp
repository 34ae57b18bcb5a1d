// kwruns: the run archive. Takes recordings over HTTP, replays each with the
// world's own code in verifier processes, and ranks those that reach Level
// Complete alive.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "archive.h"
#include "fair_play.h"
#include "keys.h"
#include "limits.h"
#include "names.h"
#include "replay/replay_script.h"
#include "store.h"
#include "verifiers.h"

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
    "plausibility report on the recording FILE (- for standard input), as JSON, up to\n"
    "its completing frame when it completes, else on all its frames.\n"
    "Limits (--limit NAME=VALUE changes one):\n";

int fail(const std::string& message) {
    std::cerr << "kwruns: " << message << "\n";
    return 2;
}

// The token is the file's first line, without the line's end (\n or \r\n)
// or spaces around it.
std::optional<std::string> readToken(const std::string& path) {
    std::ifstream in(path);
    std::string token;
    if (!in || !std::getline(in, token)) return std::nullopt;
    const auto first = token.find_first_not_of(" \t\r");
    const auto last = token.find_last_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    token = token.substr(first, last - first + 1);
    if (token.size() < 16) return std::nullopt;
    return token;
}

// The connections limit needs as many file descriptors, and some for the
// database and the verifiers: the soft limit is raised to the hard one.
std::int64_t descriptorsForConnections() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    return files.rlim_cur == RLIM_INFINITY ? INT64_MAX : std::int64_t(files.rlim_cur) - 64;
}

// Runs and names kept by an older version: each run gets the hash of what the
// world saw (its recording verified again), each name its skeleton. A copy or
// a look-alike that an older version took stays, and is logged.
void bringUpToDate(Store& store, Verifiers& verifiers) {
    std::int64_t runs = 0, names = 0;
    for (;;) {
        const auto batch = store.runsWithoutWorldHash(100);
        if (batch.empty()) break;
        for (const auto& [id, recording] : batch) {
            const Verdict v = verifiers.verifyNow(recording);
            store.setReport(id, v.accepted ? v.report : "{}");
            const std::string hash = v.accepted ? v.hash : "unverified:" + std::to_string(id);
            if (!store.setWorldHash(id, hash)) {
                std::cerr << "kwruns: run " << id << " is a copy of an earlier run (the same frames and keys); kept\n";
                store.setWorldHash(id, "copy:" + std::to_string(id));
            }
            ++runs;
        }
    }
    // Runs of version 3 have their hash: only their report is missing (they stay ranked as they were).
    for (;;) {
        const auto batch = store.runsWithoutReport(100);
        if (batch.empty()) break;
        for (const auto& [id, recording] : batch) {
            const Verdict v = verifiers.verifyNow(recording);
            store.setReport(id, v.accepted ? v.report : "{}");
            ++runs;
        }
    }
    for (;;) {
        const auto batch = store.namesWithoutSkeleton(500);
        if (batch.empty()) break;
        for (const std::string& name : batch) {
            const NameCheck check = checkName(name);
            if (!check.valid || !store.setSkeleton(name, check.skeleton)) {
                std::cerr << "kwruns: the name '" << name << "' is "
                          << (check.valid ? "too like an earlier one" : "one this version refuses (" + check.refusal + ")")
                          << "; its runs are kept, and no new name can look like it\n";
                store.markNoSkeleton(name);
            }
            ++names;
        }
    }
    if (runs + names > 0)
        std::cerr << "kwruns: brought " << runs << " runs and " << names << " names of an older version up to date\n";
}

// kwruns --report FILE: what the archive would make of a recording's play,
// also of one that does not complete (a session recorded for the figures).
int printReport(const char* path) {
    Replay replay;
    if (!loadReplay(path, "kwruns", replay)) return 2;
    std::int64_t frames = 0;
    for (const ReplayStep& step : replay.steps) frames += step.frames;
    std::string body;
    if (std::string(path) != "-") {
        std::ifstream in(path, std::ios::binary);
        body.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::int64_t last = frames;
    if (!body.empty()) {
        const Verdict v = verifyRecording(body);
        if (v.accepted) last = v.completionFrame;
    }
    const MainBoardCheck rule = mainBoardCheck(replay, last);
    std::cout << "{\"frames\": " << last << ", \"main_board\": " << (rule.passes() ? "true" : "false")
              << ", \"refusal\": " << nlohmann::json(rule.refusal).dump()
              << ", \"report\": " << reportJson(playReport(replay, last)) << "}" << std::endl;
    return rule.passes() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--verifier") {
        for (int i = 2; i + 1 < argc; i += 2) {
            std::string error;
            if (std::string(argv[i]) != "--limit" || !setLimit(argv[i + 1], error)) return fail(error);
        }
        return serveVerifications(0, 1);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report" && i + 1 == argc - 1) return printReport(argv[i + 1]);
        if (arg == "--limit" && i + 1 < argc) {
            std::string error;
            if (!setLimit(argv[++i], error)) return fail(error);
        } else {
            break;
        }
    }
    std::string listen = "127.0.0.1:8080", db = "sqlite:kwruns.sqlite", tokenFile;
    int verifierCount = int(std::max(1u, std::thread::hardware_concurrency()));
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
        } else if (arg == "--verifiers" && hasValue) {
            const std::string n = argv[++i];
            verifierCount = n.find_first_not_of("0123456789") == std::string::npos && n.size() < 4 ? std::atoi(n.c_str()) : 0;
            if (verifierCount < 1 || verifierCount > 256) return fail("--verifiers " + n + ": give a number from 1 to 256");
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
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    if (!tokenFile.empty()) {
        const auto token = readToken(tokenFile);
        if (!token)
            return fail("--admin-token-file " + tokenFile + ": cannot read a token of 16 characters or more from it");
        options.adminTokenHash = keyHash(*token);
    }
    const std::int64_t descriptors = descriptorsForConnections();
    if (descriptors < limit(LimitId::connections)) {
        std::cerr << "kwruns: only " << descriptors + 64 << " file descriptors: taking " << std::max<std::int64_t>(descriptors, 16)
                  << " connections at once (raise ulimit -n for connections=" << limit(LimitId::connections) << ")\n";
        std::string ignored;
        setLimit("connections=" + std::to_string(std::max<std::int64_t>(descriptors, 16)), ignored);
    }

    std::unique_ptr<Database> writing, reading;
    try {
        writing = openDatabase(db);
        reading = openDatabase(db);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    Store store(std::move(writing)), reads(std::move(reading));
    bool reachable = true;
    try {
        store.ready();
        store.checkWritable();
        reads.ready();
    } catch (const Unavailable& e) {
        // PostgreSQL may come up after the server: it answers 503 until then.
        std::cerr << "kwruns: " << e.what() << "; answering \"unavailable\" until it is reachable\n";
        reachable = false;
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

    Verifiers::Options verifying;
    verifying.count = verifierCount;
    // This very program, whatever has become of its file since (replaced by an update, or
    // removed): a verifier must run the world this server runs. Named by its path, so that
    // its verifiers show as kwruns in ps.
    verifying.program = "/proc/self/exe";
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    verifying.name = length > 0 ? std::string(self, std::size_t(length)) : "kwruns";
    for (const std::string& assignment : limitAssignments()) {
        verifying.arguments.push_back("--limit");
        verifying.arguments.push_back(assignment);
    }
    verifying.timeLimit = std::chrono::seconds(limit(LimitId::verifySeconds));
    verifying.waiting = std::size_t(limit(LimitId::waitingRuns));
    verifying.waitingPerAddress = std::size_t(limit(LimitId::waitingPerAddress));
    Verifiers verifiers(verifying);
    if (reachable) {
        try {
            bringUpToDate(store, verifiers);
        } catch (const std::exception& e) {
            return fail("cannot bring the archive up to date: " + std::string(e.what()));
        }
    }

    if (options.adminTokenHash.empty())
        std::cerr << "kwruns: no operator's token (--admin-token-file): runs that would enter the main board's first "
                  << limit(LimitId::moderatedPlaces) << " are ranked without a moderator\n";
    Archive archive(store, reads, verifiers, options);
    HttpLimits http;
    http.requestTime = std::chrono::seconds(limit(LimitId::requestSeconds));
    http.idleTime = std::chrono::seconds(limit(LimitId::idleSeconds));
    http.writeTime = std::chrono::seconds(limit(LimitId::requestSeconds));
    http.headerBytes = std::size_t(limit(LimitId::headerBytes));
    http.bodyBytes = std::size_t(limit(LimitId::bodyBytes));
    http.bodiesBytes = std::size_t(limit(LimitId::bodiesBytes));
    http.connections = std::size_t(limit(LimitId::connections));
    http.connectionsPerAddress = std::size_t(limit(LimitId::connectionsPerAddress));
    http.proxyOnLoopback = options.trustProxy;
    HttpServer server(http, archive.handlers());
    int bound = -1;
    try {
        bound = server.listen(host, port);
    } catch (const std::exception& e) {
        return fail("cannot listen on " + listen + ": " + e.what());
    }
    std::cout << "kwruns: listening on http://" << (host.find(':') != std::string::npos ? "[" + host + "]" : host)
              << ":" << bound << " with " << store.kind() << ", " << verifiers.count() << " verifiers" << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    stopper.detach();
    server.run();
    verifiers.stop();
    return 0;
}
