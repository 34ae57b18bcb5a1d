#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "store.h"

// Whether the database answers: its changes of state are logged once each
// (an outage is one line, not one a request).
class Health {
public:
    void failed(const std::string& why);
    void worked();

private:
    std::mutex mutex_;
    bool down_ = false;
};

// One thread with one connection (the store), that runs jobs in order, so
// that the threads that serve HTTP never wait on the database. The runs
// waiting to be written are taken together: one transaction, one commit and
// one sync for all of them (group commit), and none is answered before its
// commit.
class DatabaseThread {
public:
    // Called on this thread: with the run's answer, or null when the
    // database is unavailable (the run was not taken).
    using Done = std::function<void(const Submitted*)>;

    DatabaseThread(Store& store, Health& health, std::size_t maxWaiting, std::size_t maxGroup = 256);
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    // False at once when maxWaiting jobs are already waiting.
    bool submit(Submission run, Done done);
    // A job on the store; it catches what it throws (Unavailable included).
    bool post(std::function<void(Store&)> job);

private:
    struct Item {
        std::function<void(Store&)> job;  // or else a run:
        Submission run;
        Done done;
    };
    bool queue(Item item);
    void loop();
    void writeGroup(std::deque<Item>& group);

    Store& store_;
    Health& health_;
    std::size_t maxWaiting_, maxGroup_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is there
};
