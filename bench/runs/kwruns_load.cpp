// kwruns_load: many clients at once against a kwruns on this machine, each
// submitting valid runs (one winning recording with other keys on frames
// where they change nothing but the aim, so each is a run of its own at the
// same time) and invalid ones, and reading the
// board. Checks every answer; prints the counts and the latencies. Bounded by
// count: CLIENTS x REQUESTS requests in all.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_script.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
    std::string host = "127.0.0.1";
    int port = 0;
    int clients = 8;
    int requests = 40;
    std::string recording;
    long long firstVariant = 1;  // run 0 is the recording itself
    int sources = 1;             // addresses the clients come from: 127.0.0.2 and on
    std::string namePrefix = "load";
    bool validOnly = false;  // every request a valid run: the archive's own throughput
};

// The recording as run `k` of its own: the "down" key added on some of the
// frames before its completion that do not fire (bit i of k: the i-th such
// frame), where it changes only that frame's aim. The world sees other keys,
// so the archive takes it as another run; it plays to the same time.
std::string distinctRun(const Replay& replay, long long k, std::int64_t lastFrame = 990) {
    const unsigned down = 1u << 1, ctrl = 1u << 8;
    std::vector<ReplayStep> frames;
    for (const ReplayStep& step : replay.steps)
        for (std::int64_t f = 0; f < step.frames; ++f) frames.push_back({1, step.ticks, step.keyMask});
    for (std::size_t i = 0; i < frames.size() && std::int64_t(i) < lastFrame && k > 0; ++i) {
        if (frames[i].keyMask & (down | ctrl)) continue;
        if (k & 1) frames[i].keyMask |= down;
        k >>= 1;
    }
    std::string text = replayFrequencyLine(replay.frequency);
    std::vector<ReplayStep> merged;
    for (const ReplayStep& f : frames) {
        if (!merged.empty() && merged.back().ticks == f.ticks && merged.back().keyMask == f.keyMask)
            ++merged.back().frames;
        else
            merged.push_back(f);
    }
    for (const ReplayStep& step : merged) text += replayStepLine(step);
    return text;
}

struct Invalid {
    const char* what;
    std::string body;
    int status;
    bool badName = false;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The options into `s`; false (said) when one does not read.
bool readSettings(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--port") s.port = std::stoi(value);
        else if (arg == "--clients") s.clients = std::stoi(value);
        else if (arg == "--requests") s.requests = std::stoi(value);
        else if (arg == "--recording") s.recording = value;
        else if (arg == "--first-variant") s.firstVariant = std::stoll(value);
        else if (arg == "--names") s.namePrefix = value;
        else if (arg == "--valid-only") s.validOnly = value == "1";
        else if (arg == "--sources") s.sources = std::max(1, std::min(250, std::stoi(value)));
        else {
            std::fprintf(stderr, "kwruns_load: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    if (s.port == 0 || s.recording.empty()) {
        std::fprintf(stderr, "usage: kwruns_load --port P --recording WIN.replay [--clients N] [--requests M]\n"
                             "                   [--first-variant K] [--names PREFIX] [--valid-only 1] [--sources N]\n");
        return false;
    }
    return true;
}

// What the clients count, together.
struct Tally {
    std::mutex lock;
    std::vector<double> boardMs, submitMs;
    std::atomic<int> accepted{0}, refusedAsExpected{0}, boards{0}, unexpected{0};

    // An answer that is not the one expected: the first ten are printed.
    void note(const std::string& what) {
        std::lock_guard g(lock);
        if (++unexpected <= 10) std::fprintf(stderr, "kwruns_load: %s\n", what.c_str());
    }
    void took(std::vector<double>& latencies, double ms) {
        std::lock_guard g(lock);
        latencies.push_back(ms);
    }
};

double msSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

std::string failure(const httplib::Result& res) {
    return res ? std::to_string(res->status) + " " + res->body : httplib::to_string(res.error());
}

// One client on a connection of its own, under a name of its own: a board
// read, an invalid run and two valid ones in each four requests (valid runs
// alone with --valid-only 1).
class LoadClient {
public:
    LoadClient(const Settings& s, int index, const Replay& replay, const std::vector<Invalid>& invalid, Tally& tally)
        : s_(s), index_(index), replay_(replay), invalid_(invalid), tally_(tally), client_(s.host, s.port),
          name_(s.namePrefix + "-" + std::to_string(index)) {
        client_.set_read_timeout(60);
        // Each address has one run in verification at a time: clients from
        // several addresses show the archive's verifiers side by side.
        if (s.sources > 1) client_.set_interface("127.0.0." + std::to_string(2 + index % s.sources));
    }

    void run() {
        for (int i = 0; i < s_.requests; ++i) {
            if (i % 4 == 3 && !s_.validOnly) readBoard();
            else if (i % 4 == 2 && !s_.validOnly) sendInvalid(invalid_[std::size_t(i / 4 + index_) % invalid_.size()]);
            else sendValid(s_.firstVariant + (long long)index_ * s_.requests + i);
        }
    }

private:
    // The board's first page, in order of time and rank.
    void readBoard() {
        const auto started = Clock::now();
        const auto res = client_.Get("/api/board?limit=20");
        const double took = msSince(started);
        if (!res || res->status != 200) {
            tally_.note("board: " + (res ? std::to_string(res->status) : httplib::to_string(res.error())));
            return;
        }
        const json page = json::parse(res->body, nullptr, false);
        double previous = -1;
        long long rank = 0;
        for (const json& run : page.value("runs", json::array())) {
            if (run["time"].get<double>() < previous || run["rank"].get<long long>() != ++rank)
                tally_.note("board out of order: " + res->body.substr(0, 200));
            previous = run["time"].get<double>();
        }
        tally_.took(tally_.boardMs, took);
        ++tally_.boards;
    }

    void sendInvalid(const Invalid& bad) {
        const std::string who = bad.badName ? name_ + "\x07" : name_;
        const auto res = client_.Post("/api/runs?name=" + httplib::detail::encode_query_param(who), headers(),
                                      bad.body, "text/plain");
        if (!res || res->status != bad.status) tally_.note(std::string(bad.what) + ": " + failure(res));
        else ++tally_.refusedAsExpected;
    }

    // Run k of its own; the name's key kept from its first run.
    void sendValid(long long k) {
        const auto started = Clock::now();
        const auto res = client_.Post("/api/runs?name=" + name_, headers(), distinctRun(replay_, k), "text/plain");
        const double took = msSince(started);
        if (!res || res->status != 201) return tally_.note("valid run: " + failure(res));
        const json answer = json::parse(res->body, nullptr, false);
        if (answer.contains("key")) key_ = answer["key"];
        ++tally_.accepted;
        tally_.took(tally_.submitMs, took);
    }

    httplib::Headers headers() const {
        httplib::Headers h;
        if (!key_.empty()) h.emplace("Authorization", "Bearer " + key_);
        return h;
    }

    const Settings& s_;
    const int index_;
    const Replay& replay_;
    const std::vector<Invalid>& invalid_;
    Tally& tally_;
    httplib::Client client_;
    const std::string name_;
    std::string key_;
};

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!readSettings(argc, argv, s)) return 2;
    Replay replay;
    std::ifstream file(s.recording);
    std::string message;
    if (!file || !readReplay(file, replay, message)) {
        std::fprintf(stderr, "kwruns_load: cannot read %s %s\n", s.recording.c_str(), message.c_str());
        return 2;
    }
    const std::vector<Invalid> invalid = {
        {"malformed", "frequency 60\nframe 1 jump\n", 422},
        {"never completes", "frequency 60\nrepeat 30 1 right\n", 422},
        {"tool-assisted", "frequency 1\nframe 1 right\n", 422},
        {"empty body", "", 400},
        {"control character in the name", distinctRun(replay, 0), 400, true},
    };

    Tally tally;
    const auto began = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < s.clients; ++c)
        threads.emplace_back([&, c] { LoadClient(s, c, replay, invalid, tally).run(); });
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("accepted %d, refused as expected %d, board reads %d, unexpected %d, in %.3f s\n", tally.accepted.load(),
                tally.refusedAsExpected.load(), tally.boards.load(), tally.unexpected.load(), seconds);
    std::printf("board latency: p50 %.2f ms, p99 %.2f ms; submission latency: p50 %.2f ms, p99 %.2f ms\n",
                percentile(tally.boardMs, 0.5), percentile(tally.boardMs, 0.99), percentile(tally.submitMs, 0.5),
                percentile(tally.submitMs, 0.99));
    return tally.unexpected == 0 ? 0 : 1;
}
