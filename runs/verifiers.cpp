/*
 * Runs recordings through a pool of child processes and hands back their verdicts. submit queues a
 * job under its address; each slot's thread loops in serve, where take picks a job, run exchanges
 * it with the thread's own child over two pipes, finished charges the time to the address, and the
 * job's callback gets the verdict. mutex_ guards the queues, the usage figures and the process
 * ids, which the threads share; a Child belongs to one thread. serveVerifications is the other end
 * of the pipes and speaks the same length-prefixed messages.
 */
#include "verifiers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>
#include <iostream>

#include "keys.h"
#include "limits.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Writes or reads all of `size` bytes before `deadline` (none: no deadline);
// false when the other end is gone, or the time is up (`late` then).
bool transfer(int fd, char* data, std::size_t size, bool writing, Clock::time_point deadline, bool& late) {
    late = false;
    std::size_t done = 0;
    while (done < size) {
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                late = true;
                return false;
            }
            pollfd p{fd, short(writing ? POLLOUT : POLLIN), 0};
            const int ready = poll(&p, 1, int(std::min<long long>(left, 1000)));
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
        }
        const ssize_t n = writing ? write(fd, data + done, size - done) : read(fd, data + done, size - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A read of 0 is the end of input: the other end has closed its pipe, so the rest of the
        // message cannot come.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool sendMessage(int fd, const std::string& bytes, Clock::time_point deadline, bool& late) {
    char head[8];
    // The length goes first, lowest byte first: 300 bytes gives 2C 01 and six zero bytes.
    // receiveMessage puts it together in the same order.
    for (int i = 0; i < 8; ++i) head[i] = char(std::uint64_t(bytes.size()) >> (8 * i));
    return transfer(fd, head, 8, true, deadline, late) &&
           transfer(fd, const_cast<char*>(bytes.data()), bytes.size(), true, deadline, late);
}

bool receiveMessage(int fd, std::string& bytes, std::size_t largest, Clock::time_point deadline, bool& late) {
    unsigned char head[8];
    if (!transfer(fd, reinterpret_cast<char*>(head), 8, false, deadline, late)) return false;
    std::uint64_t size = 0;
    for (int i = 0; i < 8; ++i) size |= std::uint64_t(head[i]) << (8 * i);
    // Checked before the buffer is allocated, so a garbled length cannot ask for a huge one.
    if (size > largest) return false;
    bytes.assign(std::size_t(size), '\0');
    return transfer(fd, bytes.data(), bytes.size(), false, deadline, late);
}

Verdict refusedVerdict(int status, std::string sentence) {
    Verdict v;
    v.status = status;
    v.error = std::move(sentence);
    return v;
}

// The largest verdict a verifier may send: the recording it keeps is at most
// the body, and the rest is a few lines.
std::size_t largestVerdict() { return std::size_t(limit(LimitId::bodyBytes)) * 2 + 65536; }

const char startAddress[] = "";  // the start's own runs: past every waiting limit

}  // namespace

Verifiers::Verifiers(Options options) : options_(std::move(options)) {
    // At least one slot, even for a count of 0. The threads use the other members at once, which
    // is why slots_ is declared last.
    for (int i = 0; i < std::max(1, options_.count); ++i) slots_.emplace_back([this] { serve(); });
}

Verifiers::~Verifiers() { stop(); }

// May be called twice, as the destructor does after an explicit stop. Not to be called from a
// job's callback: the thread would join itself.
void Verifiers::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queues_.clear();
        waitingRuns_ = 0;
        // A verification under way is not waited for: its verifier ends now.
        for (int pid : running_) ::kill(pid, SIGKILL);
    }
    wake_.notify_all();
    for (std::thread& t : slots_)
        if (t.joinable()) t.join();
}

// Half is left after each minute: 8 seconds used two minutes ago count as 2.
double Verifiers::Used::now(Clock::time_point t) const {
    return seconds * std::exp2(-std::chrono::duration<double>(t - at).count() / 60.0);
}

Verifiers::Queued Verifiers::submit(const std::string& address, std::string body, Done done) {
    // Kept outside the locked block, so that its callback runs with the mutex free and may call
    // submit itself.
    Job evicted;
    {
        std::lock_guard lock(mutex_);
        auto& queue = queues_[address];
        if (address != startAddress) {
            if (queue.size() >= options_.waitingPerAddress) {
                if (queue.empty()) queues_.erase(address);
                return Queued::addressFull;
            }
            if (waitingRuns_ >= options_.waiting) {
                auto most = queues_.end();
                for (auto q = queues_.begin(); q != queues_.end(); ++q)
                    if (q->first != startAddress && (most == queues_.end() || q->second.size() > most->second.size()))
                        most = q;
                // The newcomer must still have fewer waiting after it is added. With 1 waiting it
                // would have 2, so the fullest address needs at least 3. Otherwise two addresses
                // could push each other out in turn. It also means the fullest queue keeps at
                // least one run after the loss, so no empty queue is left behind.
                if (most == queues_.end() || most->second.size() <= queue.size() + 1) {
                    if (queue.empty()) queues_.erase(address);
                    return Queued::full;
                }
                evicted = std::move(most->second.back());
                most->second.pop_back();
                --waitingRuns_;
            }
        }
        queue.push_back(Job{address, std::move(body), std::move(done), arrivals_++});
        ++waitingRuns_;
    }
    wake_.notify_one();
    // The displaced run is answered here, on the submitting thread.
    if (evicted.done) evicted.done(refusedVerdict(refusalStatus(LimitId::waitingRuns), refusal(LimitId::waitingRuns)));
    return Queued::yes;
}

Verdict Verifiers::verifyNow(std::string body) {
    // Shared, because std::function needs a callable it can copy and a promise can only be moved.
    auto verdict = std::make_shared<std::promise<Verdict>>();
    auto result = verdict->get_future();
    submit(startAddress, std::move(body), [verdict](Verdict v) { verdict->set_value(std::move(v)); });
    return result.get();
}

bool Verifiers::take(Job& job) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return false;
        const auto now = Clock::now();
        auto next = queues_.end();
        double nextUsed = 0;
        for (auto q = queues_.begin(); q != queues_.end(); ++q) {
            // An address with a run under way is passed over until finished clears it; the start's
            // runs are exempt and may fill every slot.
            if (q->second.empty() || (verifying_.count(q->first) && q->first != startAddress)) continue;
            const auto u = used_.find(q->first);
            const double used = u == used_.end() ? 0 : u->second.now(now);
            // Least used first, then earliest arrival: 0.2 s goes before 3 s, and two addresses at
            // 0 go by `order`.
            if (next == queues_.end() || used < nextUsed ||
                (used == nextUsed && q->second.front().order < next->second.front().order)) {
                next = q;
                nextUsed = used;
            }
        }
        if (next != queues_.end()) {
            job = std::move(next->second.front());
            next->second.pop_front();
            --waitingRuns_;
            if (next->second.empty()) queues_.erase(next);
            // Marked before the lock is released, so no other thread can take a second run from
            // this address. The name comes from `job`, since the queue entry may just have been
            // erased.
            ++verifying_[job.address];
            return true;
        }
        wake_.wait(lock);
    }
}

void Verifiers::finished(const std::string& address, double seconds) {
    {
        std::lock_guard lock(mutex_);
        if (--verifying_[address] == 0) verifying_.erase(address);
        const auto now = Clock::now();
        Used& u = used_[address];
        // The old use is decayed before the new is added: 4 s from a minute ago and 1 s now make 3
        // s.
        u.seconds = u.now(now) + seconds;
        u.at = now;
        // Addresses that used little long ago are forgotten.
        if (used_.size() > 4096)
            for (auto it = used_.begin(); it != used_.end();)
                it = it->second.now(now) < 0.001 ? used_.erase(it) : std::next(it);
    }
    // The address may have more runs waiting that take was passing over; the sleeping threads must
    // look again.
    wake_.notify_all();
}

void Verifiers::serve() {
    Child child;
    Job job;
    while (take(job)) {
        const auto started = Clock::now();
        Verdict verdict = run(child, job.body);
        finished(job.address, std::chrono::duration<double>(Clock::now() - started).count());
        // Called after finished, so a slow callback neither counts as verification time nor holds
        // back the address's next run. It must not throw: the exception would leave the thread and
        // end the program.
        job.done(std::move(verdict));
        // Frees the recording and whatever the callback holds before take may sleep for long.
        job = Job{};
    }
    end(child, false);
}

bool Verifiers::start(Child& child) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of verifiers that other threads spawn; a stray copy of
    // the writing end would keep a child from seeing its input end.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Nothing of the server's (its sockets, its database) in the verifier.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> args{options_.name.empty() ? options_.program : options_.name, "--verifier"};
    args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, options_.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. Were the server to keep out[1], reading from a dead verifier
    // would never reach the end.
    close(in[0]);
    close(out[1]);
    if (error != 0) {
        close(in[1]), close(out[0]);
        std::cerr << "kwruns: cannot start a verifier (" << options_.program << "): " << std::strerror(error) << "\n";
        return false;
    }
    child = Child{pid, in[1], out[0]};
    std::lock_guard lock(mutex_);
    running_.insert(pid);
    // stop may have gone through running_ before this id was in it.
    if (stopping_) ::kill(pid, SIGKILL);
    return true;
}

void Verifiers::end(Child& child, bool kill) {
    if (child.pid < 0) return;
    {
        // Forgotten before it is reaped: until then its id cannot name another process.
        std::lock_guard lock(mutex_);
        running_.erase(child.pid);
    }
    if (kill) ::kill(child.pid, SIGKILL);
    close(child.toChild);  // a verifier that is not killed ends at the end of its input
    close(child.fromChild);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // With pid back at -1, the next run starts a fresh verifier and a second end does nothing.
    child = Child{};
}

Verdict Verifiers::run(Child& child, const std::string& body) {
    if (child.pid < 0 && !start(child))
        return refusedVerdict(503, "the archive cannot start a verifier just now; try again in a moment");
    // Set after any start, so spawning does not use up the limit; sending and receiving share the
    // one deadline.
    const auto deadline = Clock::now() + options_.timeLimit;
    bool late = false;
    std::string reply;
    if (sendMessage(child.toChild, body, deadline, late) &&
        receiveMessage(child.fromChild, reply, largestVerdict(), deadline, late)) {
        Verdict verdict;
        if (decodeVerdict(reply, verdict)) return verdict;
    }
    // Gone, late or garbled: this verifier is replaced, and the run refused.
    const std::string what = std::to_string(body.size()) + " bytes, SHA-256 " + sha256Hex(body);
    end(child, true);
    if (late) {
        std::cerr << "kwruns: a verification ran past " << options_.timeLimit.count() / 1000.0
                  << " s and was stopped (" << what << "); its verifier is replaced\n";
        return refusedVerdict(refusalStatus(LimitId::verifySeconds), refusal(LimitId::verifySeconds));
    }
    std::cerr << "kwruns: a verifier failed on a recording (" << what << "); it is replaced\n";
    return refusedVerdict(500, "the archive's verifier failed on this recording; the operator has its trace in the "
                               "log; try again later");
}

int serveVerifications(int in, int out) {
    // Verification yields to the server's own threads on a busy machine.
    setpriority(PRIO_PROCESS, 0, 5);
    // A write to a server that has gone then fails and returns status 1, where the signal would
    // have killed the process.
    signal(SIGPIPE, SIG_IGN);
    bool late = false;
    std::string body;
    // With no deadline, transfer skips poll and simply blocks until the next recording. The end of
    // input ends the loop, as does a length over the limit.
    while (receiveMessage(in, body, std::size_t(limit(LimitId::bodyBytes)), Clock::time_point::max(), late)) {
        if (!sendMessage(out, encodeVerdict(verifyRecording(body)), Clock::time_point::max(), late)) return 1;
    }
    return 0;
}
