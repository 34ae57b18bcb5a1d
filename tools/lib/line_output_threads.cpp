#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "line_blocks.h"
#include "stdout_binary.h"
#include "line_output.h"
#include "world/world_state.h"

// Most of kwsim's time goes to the lines' floats (their shortest texts), not
// to the world: the world runs on while worker threads write batches of
// copies of it into text, and one thread writes the texts out in order. With
// fewer than three cores there is no room for that: each line is written as
// its frame ends (unless the workers are asked for: the tests hold both ways
// to the same bytes on any machine).
namespace {

struct Frame {
    long long frame;
    float dt;
    bool levelComplete, gameOver;
    WorldState world;
};

struct Batch {
    std::vector<Frame> frames;
    std::size_t room = 0;  // the most bytes its lines can have
    std::vector<char> text;
    bool taken = false, written = false;
};

}  // namespace

struct LineOutput::Impl {
    LineBlocks direct;
    std::vector<std::thread> workers;
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Batch>> batches;  // in the frames' order, until written out
    std::shared_ptr<Batch> filling = std::make_shared<Batch>();
    std::size_t most = 0;  // batches at once: a bound on the copies held
    bool closing = false, failed = false;

    bool threaded() const { return !workers.empty(); }

    void work() {
        LineBlocks lines;  // and its float texts, this thread's own
        std::unique_lock lock(mutex);
        for (;;) {
            std::shared_ptr<Batch> batch;
            changed.wait(lock, [&] {
                for (auto& b : batches)
                    if (!b->taken) return batch = b, true;
                return closing;
            });
            if (!batch) return;
            batch->taken = true;
            lock.unlock();
            for (const Frame& f : batch->frames) lines.line(f.world, f.frame, f.dt, f.levelComplete, f.gameOver);
            batch->text = lines.take();
            batch->frames.clear();
            lock.lock();
            batch->written = true;
            changed.notify_all();
        }
    }

    void write() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return (!batches.empty() && batches.front()->written) || (closing && batches.empty()); });
            if (batches.empty()) return;
            const std::shared_ptr<Batch> batch = batches.front();
            lock.unlock();
            const bool ok = std::fwrite(batch->text.data(), 1, batch->text.size(), stdout) == batch->text.size();
            lock.lock();
            failed = failed || !ok;
            batches.pop_front();
            changed.notify_all();
        }
    }

    void send() {
        if (filling->frames.empty()) return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return batches.size() < most; });
        batches.push_back(filling);
        filling = std::make_shared<Batch>();
        changed.notify_all();
    }
};

LineOutput::LineOutput(int workers) : impl_(std::make_unique<Impl>()) {
    if (workers < 0) {
        const unsigned cores = coresToUse();
        workers = cores < 3 ? 0 : int(std::min(cores - 2, 6u));
    }
    workers = std::min(workers, mostWorkers);
    if (workers == 0) return;
    impl_->most = 2 * std::size_t(workers) + 2;
    for (int i = 0; i < workers; ++i) impl_->workers.emplace_back([this] { impl_->work(); });
    impl_->writer = std::thread([this] { impl_->write(); });
}

LineOutput::~LineOutput() { finish(); }

void LineOutput::frame(long long frame, float dt, bool levelComplete, bool gameOver) {
    if (!impl_->threaded()) {
        impl_->direct.line(world, frame, dt, levelComplete, gameOver);
        if (impl_->direct.full()) impl_->direct.flush();
        return;
    }
    Batch& b = *impl_->filling;
    b.frames.push_back(Frame{frame, dt, levelComplete, gameOver, world});
    b.room += worldStateJsonRoom();
    if (b.room >= LineBlocks::block || b.frames.size() >= 256) impl_->send();
}

bool LineOutput::finish() {
    if (!impl_->threaded()) return impl_->direct.flush();
    impl_->send();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->closing = true;
    }
    impl_->changed.notify_all();
    for (std::thread& t : impl_->workers) t.join();
    impl_->workers.clear();
    if (impl_->writer.joinable()) impl_->writer.join();
    return !impl_->failed;
}
