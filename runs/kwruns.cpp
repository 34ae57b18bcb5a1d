// kwruns: the run archive. Takes recordings over HTTP, replays each with the
// world's own code in verifier processes, and ranks those that reach Level
// Complete alive.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "archive.h"
#include "fair_play.h"
#include "limits.h"
#include "names.h"
#include "replay/replay_script.h"
#include "server_options.h"
#include "store.h"
#include "verifiers.h"

namespace {

// The connections limit needs as many file descriptors, and some for the
// database and the verifiers: the soft limit is raised to the hard one, and
// the connections lowered to what it allows.
void fitConnections() {
    rlimit files{};
    std::int64_t descriptors = 0;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        descriptors = files.rlim_cur == RLIM_INFINITY ? INT64_MAX : std::int64_t(files.rlim_cur) - 64;
    }
    if (descriptors >= limit(LimitId::connections)) return;
    std::cerr << "kwruns: only " << descriptors + 64 << " file descriptors: taking " << std::max<std::int64_t>(descriptors, 16)
              << " connections at once (raise ulimit -n for connections=" << limit(LimitId::connections) << ")\n";
    std::string ignored;
    setLimit("connections=" + std::to_string(std::max<std::int64_t>(descriptors, 16)), ignored);
}

// Each item `next` gives, batch by batch, until it gives none: `work` makes
// each one no longer given (or marks it so).
template <class Next, class Work> std::int64_t eachInBatches(Next next, Work work) {
    std::int64_t count = 0;
    for (auto batch = next(); !batch.empty(); batch = next())
        for (const auto& item : batch) {
            work(item);
            ++count;
        }
    return count;
}

// Runs and names kept by an older version: each run gets the hash of what the
// world saw (its recording verified again), each name its skeleton. A copy or
// a look-alike that an older version took stays, and is logged.
void bringUpToDate(Store& store, Verifiers& verifiers) {
    std::int64_t runs = eachInBatches([&] { return store.runsWithoutWorldHash(100); }, [&](const auto& run) {
        const auto& [id, recording] = run;
        const Verdict v = verifiers.verifyNow(recording);
        store.setReport(id, v.accepted ? v.report : "{}");
        const std::string hash = v.accepted ? v.hash : "unverified:" + std::to_string(id);
        if (!store.setWorldHash(id, hash)) {
            std::cerr << "kwruns: run " << id << " is a copy of an earlier run (the same frames and keys); kept\n";
            store.setWorldHash(id, "copy:" + std::to_string(id));
        }
    });
    // Runs of version 3 have their hash: only their report is missing (they stay ranked as they were).
    runs += eachInBatches([&] { return store.runsWithoutReport(100); }, [&](const auto& run) {
        const Verdict v = verifiers.verifyNow(run.second);
        store.setReport(run.first, v.accepted ? v.report : "{}");
    });
    const std::int64_t names = eachInBatches([&] { return store.namesWithoutSkeleton(500); }, [&](const std::string& name) {
        const NameCheck check = checkName(name);
        if (!check.valid || !store.setSkeleton(name, check.skeleton)) {
            std::cerr << "kwruns: the name '" << name << "' is "
                      << (check.valid ? "too like an earlier one" : "one this version refuses (" + check.refusal + ")")
                      << "; its runs are kept, and no new name can look like it\n";
            store.markNoSkeleton(name);
        }
    });
    if (runs + names > 0)
        std::cerr << "kwruns: brought " << runs << " runs and " << names << " names of an older version up to date\n";
}

// The recording FILE (- for standard input), read once and no larger than the
// archive takes one: empty, or why it cannot be.
std::string readRecording(const char* path, std::string& body) {
    const bool standardInput = std::string(path) == "-";
    std::ifstream file;
    if (!standardInput) {
        file.open(path, std::ios::binary);
        if (!file) return std::string("cannot read '") + path + "': " + std::strerror(errno);
    }
    std::istream& in = standardInput ? std::cin : file;
    const std::size_t most = std::size_t(limit(LimitId::bodyBytes));
    char chunk[1 << 16];
    while (body.size() <= most && in.read(chunk, sizeof chunk).gcount() > 0) body.append(chunk, in.gcount());
    if (in.bad()) return replayMessage(0, "read error");
    return body.size() > most ? refusal(LimitId::bodyBytes) : std::string();
}

// kwruns --report FILE: what the archive would make of a recording's play,
// also of one that does not complete (a session recorded for the figures).
int printReport(const char* path) {
    std::string body;
    if (const std::string why = readRecording(path, body); !why.empty()) return fail(why);
    Replay replay;
    std::string message;
    const bool read = readReplay(std::string_view(body), replay, message);
    if (!message.empty()) std::cerr << "kwruns: " << message << "\n";
    if (!read) return 2;
    std::int64_t frames = 0;
    for (const ReplayStep& step : replay.steps) frames += step.frames;
    std::int64_t last = frames;
    const Verdict v = verifyRecording(body);
    if (v.accepted) last = v.completionFrame;
    const MainBoardCheck rule = mainBoardCheck(replay, last);
    std::cout << "{\"frames\": " << last << ", \"main_board\": " << (rule.passes() ? "true" : "false")
              << ", \"refusal\": " << nlohmann::json(rule.refusal).dump()
              << ", \"report\": " << reportJson(playReport(replay, last)) << "}" << std::endl;
    return rule.passes() ? 0 : 1;
}

// kwruns --verifier [--limit NAME=VALUE]...: one of the server's verifier processes.
int verifierMain(int argc, char** argv) {
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string error;
        if (std::string(argv[i]) != "--limit" || !setLimit(argv[i + 1], error)) return fail(error);
    }
    return serveVerifications(0, 1);
}

// kwruns [--limit NAME=VALUE]... --report FILE: its exit status; nullopt for a
// command line that asks for no report.
std::optional<int> reportMain(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report" && i + 1 == argc - 1) return printReport(argv[i + 1]);
        if (arg != "--limit" || i + 1 >= argc) break;
        std::string error;
        if (!setLimit(argv[++i], error)) return fail(error);
    }
    return std::nullopt;
}

struct Stores {
    std::unique_ptr<Store> writes, reads;
    bool reachable = true;  // PostgreSQL may come up after the server: it answers 503 until then
};

// The database's two connections, for writing and for reading; nullopt (said)
// when it cannot be used.
std::optional<Stores> openStores(const std::string& db) {
    Stores stores;
    try {
        stores.writes = std::make_unique<Store>(openDatabase(db));
        stores.reads = std::make_unique<Store>(openDatabase(db));
    } catch (const std::exception& e) {
        fail(e.what());
        return std::nullopt;
    }
    try {
        stores.writes->ready();
        stores.writes->checkWritable();
        stores.reads->ready();
    } catch (const Unavailable& e) {
        std::cerr << "kwruns: " << e.what() << "; answering \"unavailable\" until it is reachable\n";
        stores.reachable = false;
    } catch (const std::exception& e) {
        fail(e.what());
        return std::nullopt;
    }
    return stores;
}

Verifiers::Options verifierOptions(int count) {
    Verifiers::Options verifying;
    verifying.count = count;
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
    return verifying;
}

HttpLimits httpLimits(bool trustProxy) {
    HttpLimits http;
    http.requestTime = std::chrono::seconds(limit(LimitId::requestSeconds));
    http.idleTime = std::chrono::seconds(limit(LimitId::idleSeconds));
    http.writeTime = std::chrono::seconds(limit(LimitId::requestSeconds));
    http.headerBytes = std::size_t(limit(LimitId::headerBytes));
    http.bodyBytes = std::size_t(limit(LimitId::bodyBytes));
    http.bodiesBytes = std::size_t(limit(LimitId::bodiesBytes));
    http.connections = std::size_t(limit(LimitId::connections));
    http.connectionsPerAddress = std::size_t(limit(LimitId::connectionsPerAddress));
    http.proxyOnLoopback = trustProxy;
    return http;
}

// SIGTERM and SIGINT stop the server cleanly; blocked before any thread
// starts, so that every thread inherits the mask and one thread waits for them.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--verifier") return verifierMain(argc, argv);
    if (const auto reported = reportMain(argc, argv)) return *reported;
    ServerOptions options;
    if (const auto status = readOptions(argc, argv, options)) return *status;
    fitConnections();
    auto stores = openStores(options.db);
    if (!stores) return 2;
    const sigset_t stopSignals = blockStopSignals();

    Verifiers verifiers(verifierOptions(options.verifiers));
    if (stores->reachable) {
        try {
            bringUpToDate(*stores->writes, verifiers);
        } catch (const std::exception& e) {
            return fail("cannot bring the archive up to date: " + std::string(e.what()));
        }
    }
    if (options.archive.adminTokenHash.empty())
        std::cerr << "kwruns: no operator's token (--admin-token-file): runs that would enter the main board's first "
                  << limit(LimitId::moderatedPlaces) << " are ranked without a moderator\n";
    Archive archive(*stores->writes, *stores->reads, verifiers, options.archive);
    HttpServer server(httpLimits(options.archive.trustProxy), archive.handlers());
    int bound = -1;
    try {
        bound = server.listen(options.host, options.port);
    } catch (const std::exception& e) {
        return fail("cannot listen on " + options.listen + ": " + e.what());
    }
    const std::string& host = options.host;
    std::cout << "kwruns: listening on http://" << (host.find(':') != std::string::npos ? "[" + host + "]" : host)
              << ":" << bound << " with " << stores->writes->kind() << ", " << verifiers.count() << " verifiers"
              << std::endl;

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
