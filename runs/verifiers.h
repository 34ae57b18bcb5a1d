#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "verify.h"

// Verification on every core. The world is one global, so each verifier is a
// process of its own (kwruns --verifier, which reads recordings on its
// standard input and writes verdicts on its output), and one thread here
// feeds each. A verifier that crashes, or runs past its time, is replaced,
// and its run refused in words.
//
// Fair before fast: each address has at most one run in verification at a
// time, and of the addresses with runs waiting the next turn goes to the one
// that has used the verifiers least lately (seconds of verification, halved
// every minute), then to the run that waited longest. A client whose runs
// take a millisecond is not held behind one whose runs take the whole bound.
// At most `waiting` runs wait in all, `waitingPerAddress` from one address;
// when all are taken, a run from an address with fewer waiting takes the
// place of the newest run of the address with the most.
class Verifiers {
public:
    struct Options {
        int count = 1;
        std::string program;                 // kwruns itself
        std::string name;                    // its name in the verifiers' command line (empty: program)
        std::vector<std::string> arguments;  // after --verifier: the limits in force
        std::chrono::milliseconds timeLimit{20000};
        std::size_t waiting = 64;
        std::size_t waitingPerAddress = 4;
    };
    enum class Queued { yes, full, addressFull };
    using Done = std::function<void(Verdict)>;

    explicit Verifiers(Options options);
    ~Verifiers();
    Verifiers(const Verifiers&) = delete;
    Verifiers& operator=(const Verifiers&) = delete;

    // Queues a recording; `done` gets its verdict, on a verifier's thread.
    // Not queued (and `done` not called) when the waiting limits are reached.
    Queued submit(const std::string& address, std::string body, Done done);
    // Verifies now, past the waiting limits, and waits for the verdict (the
    // server's start, before it takes requests).
    Verdict verifyNow(std::string body);

    int count() const { return int(slots_.size()); }
    // Ends every verifier; the runs still waiting are dropped, unanswered.
    void stop();

private:
    struct Job {
        std::string address;
        std::string body;
        Done done;
        std::uint64_t order = 0;  // when it came: the first come goes first among equals
    };
    // Seconds of verification an address used, halved every minute.
    struct Used {
        double seconds = 0;
        std::chrono::steady_clock::time_point at;
        double now(std::chrono::steady_clock::time_point t) const;
    };
    struct Child {
        int pid = -1;
        int toChild = -1;    // its standard input
        int fromChild = -1;  // its standard output
    };

    bool take(Job& job);
    void finished(const std::string& address, double seconds);
    void serve();
    Verdict run(Child& child, const std::string& body);
    bool start(Child& child);
    void end(Child& child, bool kill);

    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, std::deque<Job>> queues_;  // addresses with runs waiting
    std::map<std::string, int> verifying_;           // addresses with a run in verification
    std::map<std::string, Used> used_;
    std::size_t waitingRuns_ = 0;
    std::uint64_t arrivals_ = 0;
    std::set<int> running_;  // the verifiers' process ids
    bool stopping_ = false;
    std::vector<std::thread> slots_;
};

// The verifier process's loop (kwruns --verifier): reads each recording from
// `in`, writes its verdict to `out`, until `in` ends. Returns the exit status.
int serveVerifications(int in, int out);
