/*
 * Runs database work on one thread, so that callers only queue it and go on. Jobs and runs share
 * one queue, taken from the front in order: a job by itself, or neighbouring runs as a group that
 * goes to the store in one call. Each run's callback then gets its answer, or null when the group
 * failed. Health hears how the groups went and logs the changes between down and back.
 */
#include "database_thread.h"

#include <iostream>

void Health::failed(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (down_) return;
    down_ = true;
    // The first line of the driver's message is the reason; the rest repeats it.
    std::cerr << "kwruns: the database is unavailable (" << why.substr(0, why.find('\n'))
              << "); answering 503 until it is back\n";
}

void Health::worked() {
    std::lock_guard lock(mutex_);
    if (!down_) return;
    down_ = false;
    std::cerr << "kwruns: the database is back\n";
}

DatabaseThread::DatabaseThread(Store& store, Health& health, std::size_t maxWaiting, std::size_t maxGroup)
    : store_(store), health_(health), maxWaiting_(maxWaiting), maxGroup_(maxGroup), thread_([this] { loop(); }) {}

// Stopping drops no queued work: the loop returns only once the queue is empty, so join waits for
// what is still there.
DatabaseThread::~DatabaseThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool DatabaseThread::queue(Item item) {
    {
        std::lock_guard lock(mutex_);
        if (items_.size() >= maxWaiting_) return false;
        items_.push_back(std::move(item));
    }
    wake_.notify_one();
    return true;
}

bool DatabaseThread::submit(Submission run, Done done) { return queue(Item{nullptr, std::move(run), std::move(done)}); }

bool DatabaseThread::post(std::function<void(Store&)> job) { return queue(Item{std::move(job), {}, nullptr}); }

void DatabaseThread::loop() {
    for (;;) {
        std::deque<Item> taken;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            if (items_.empty()) return;
            // A job alone, or every run waiting at its head (up to a group).
            if (items_.front().job) {
                taken.push_back(std::move(items_.front()));
                items_.pop_front();
            } else {
                // A group ends at the first job, so order holds across both kinds: with runs A and
                // B, job J and run C waiting, A and B go together, then J, then C.
                while (!items_.empty() && !items_.front().job && taken.size() < maxGroup_) {
                    taken.push_back(std::move(items_.front()));
                    items_.pop_front();
                }
            }
        }
        // Outside the lock, so that queueing never waits for the database.
        if (taken.front().job)
            taken.front().job(store_);
        else
            writeGroup(taken);
    }
}

void DatabaseThread::writeGroup(std::deque<Item>& group) {
    std::vector<Submission> runs;
    // Same order as the group: answers[i] is matched to group[i] by position below.
    for (Item& item : group) runs.push_back(std::move(item.run));
    std::vector<Submitted> answers;
    try {
        answers = store_.submitAll(runs);
        health_.worked();
    } catch (const Unavailable& e) {
        health_.failed(e.what());
        for (Item& item : group) item.done(nullptr);
        return;
    } catch (const std::exception& e) {
        std::cerr << "kwruns: a group of " << runs.size() << " runs failed: " << e.what() << "\n";
        for (Item& item : group) item.done(nullptr);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) group[i].done(&answers[i]);
}
