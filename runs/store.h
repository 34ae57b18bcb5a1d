#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database.h"

// The archive's data: players and their keys' hashes, runs, and each player's
// best run on each board. The same schema and statements on SQLite and
// PostgreSQL; every call is one transaction. Used from one thread.

struct NewRun {
    std::string name;
    bool mainBoard = false;
    std::int64_t ticks = 0, frequency = 0, timeNs = 0, frames = 0, completionFrame = 0;
    std::string hash, submittedAt, finalLine, recording;
};

enum class Outcome { accepted, duplicate, keyNeeded, wrongKey };

struct Submitted {
    Outcome outcome = Outcome::accepted;
    std::int64_t id = 0;    // the new run, or the one it duplicates
    std::int64_t rank = 0;  // where it stands on its board among the other players' best
    bool claimed = false;   // the name was new: its key is the caller's
};

struct BoardEntry {
    std::int64_t rank = 0, id = 0, ticks = 0, frequency = 0;
    std::string name, date;
};

struct BoardPage {
    std::int64_t total = 0;
    std::vector<BoardEntry> runs;
};

struct RunInfo {
    std::int64_t id = 0, ticks = 0, frequency = 0, frames = 0, completionFrame = 0, rank = 0;
    bool mainBoard = false;
    std::string name, date, finalLine;
};

class Store {
public:
    explicit Store(std::unique_ptr<Database> db);
    const char* kind() const { return db_->kind(); }

    // Connects (again), migrates and prepares when needed. Throws Unavailable.
    void ready();

    // `keyHash`: the hash of the key the client sent, or empty; `newKeyHash`:
    // the hash of the key a new name gets.
    Submitted submit(const NewRun& run, const std::string& keyHash, const std::string& newKeyHash);
    BoardPage board(const std::string& board, std::int64_t offset, std::int64_t limit);
    std::optional<RunInfo> run(std::int64_t id);
    std::optional<std::string> recording(std::int64_t id);
    bool remove(std::int64_t id);

    // For the benchmark's 100,000 runs: many at once, in one transaction, each
    // under a name of its own whose key hash is `keyHash`.
    void submitMany(const std::vector<NewRun>& runs, const std::string& keyHash);

    static int schemaVersion();

private:
    Submitted submitInTransaction(const NewRun& run, const std::string& keyHash, const std::string& newKeyHash,
                                  bool ranked);
    std::int64_t rankOf(const std::string& board, const std::string& name, std::int64_t timeNs, std::int64_t id);
    void migrate();
    template <class F> auto transaction(F&& work, bool write = true);
    template <class F> auto readTransaction(F&& work) { return transaction(std::forward<F>(work), false); }

    std::unique_ptr<Database> db_;
    std::uint64_t preparedFor_ = 0;  // the connection the statements are prepared on
};
