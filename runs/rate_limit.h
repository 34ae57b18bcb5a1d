#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Submissions per address in the current minute (a window that starts with an
// address's first submission in it). One server's count: each process behind a
// proxy counts on its own.
class RateLimit {
public:
    // True when the address may submit once more now (and counts it).
    bool allow(const std::string& address, std::int64_t perMinute) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        if (++calls_ % 1024 == 0) forgetOld(now);
        Window& w = windows_[address];
        if (now - w.start >= std::chrono::minutes(1)) w = {now, 0};
        if (w.count >= perMinute) return false;
        ++w.count;
        return true;
    }

private:
    struct Window {
        std::chrono::steady_clock::time_point start;
        std::int64_t count = 0;
    };
    void forgetOld(std::chrono::steady_clock::time_point now) {
        for (auto it = windows_.begin(); it != windows_.end();)
            it = now - it->second.start >= std::chrono::minutes(1) ? windows_.erase(it) : std::next(it);
    }
    std::mutex mutex_;
    std::map<std::string, Window> windows_;
    std::uint64_t calls_ = 0;
};
