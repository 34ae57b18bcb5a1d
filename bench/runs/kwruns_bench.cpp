// kwruns_bench: the archive's own figures, for bench/runs/bench_runs.py.
//   kwruns_bench verify FILE COUNT   verifies FILE COUNT times in this process (one core)
//                                    and prints the runs verified a second
//   kwruns_bench seed DB COUNT       puts COUNT runs under COUNT names into the
//                                    archive at DB (sqlite:FILE or postgresql://...)
//   kwruns_bench work FILE...        each recording's verdict, frames, the world's work
//                                    (object-frames) and the time its verification takes
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runs/keys.h"
#include "runs/store.h"
#include "runs/verify.h"

namespace {

std::string fileText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int work(int argc, char** argv) {
    std::printf("%-40s %8s %14s %10s  %s\n", "recording", "frames", "object-frames", "verify", "verdict");
    for (int i = 2; i < argc; ++i) {
        const std::string text = fileText(argv[i]);
        const auto start = std::chrono::steady_clock::now();
        const Verdict v = verifyRecording(text);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::string name = argv[i];
        if (name.size() > 40) name = "..." + name.substr(name.size() - 37);
        std::printf("%-40s %8lld %14lld %8.1f ms  %s\n", name.c_str(), (long long)v.frames, (long long)v.work, ms,
                    v.accepted ? "completes" : v.error.substr(0, 60).c_str());
    }
    return 0;
}

int verify(const char* path, long count) {
    const std::string body = fileText(path);
    const auto start = std::chrono::steady_clock::now();
    long accepted = 0;
    for (long i = 0; i < count; ++i) accepted += verifyRecording(body).accepted;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (accepted != count) {
        std::fprintf(stderr, "kwruns_bench: %s is not a run the archive accepts\n", path);
        return 1;
    }
    std::printf("%.1f\n", double(count) / seconds);
    return 0;
}

// Run i of the seed: spread over ten seconds after the fastest real run, in no order.
NewRun seedRun(long i) {
    NewRun run;
    run.name = "seed-" + std::to_string(i);
    run.mainBoard = true;
    run.frequency = 1000000;
    run.ticks = 17000000 + (i * 7919) % 10000000;
    run.timeNs = run.ticks * 1000;
    run.frames = run.completionFrame = 1000;
    run.worldHash = sha256Hex("seed " + std::to_string(i));
    run.skeleton = run.name;
    run.submittedAt = "2026-01-01T00:00:00Z";
    run.finalLine = "{}";
    run.recording = "# seeded by kwruns_bench\n";
    return run;
}

int seed(const char* db, long count) {
    Store store(openDatabase(db));
    const std::string keyHashOfAll = keyHash(newKey());
    const long batch = 5000;
    for (long from = 0; from < count; from += batch) {
        std::vector<NewRun> runs;
        for (long i = from; i < std::min(count, from + batch); ++i) runs.push_back(seedRun(i));
        store.submitMany(runs, keyHashOfAll);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "work") return work(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kwruns_bench verify FILE COUNT | seed DB COUNT\n");
        return 2;
    }
    const std::string mode = argv[1];
    const long count = std::atol(argv[3]);
    if (mode == "verify") return verify(argv[2], count);
    if (mode == "seed") return seed(argv[2], count);
    std::fprintf(stderr, "kwruns_bench: no mode %s\n", mode.c_str());
    return 2;
}
