#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database.h"

// The archive's data: players (their keys' hashes and their names' look-alike
// skeletons), runs, and each player's best run on each board. The same schema
// and statements on SQLite and PostgreSQL. Used from one thread.

struct NewRun {
    std::string name, skeleton;
    bool mainBoard = false;
    std::int64_t ticks = 0, frequency = 0, timeNs = 0, frames = 0, completionFrame = 0;
    std::string worldHash, submittedAt, finalLine, recording;
    std::string report;      // the plausibility report, as JSON
    bool flagged = false;    // the report crosses a threshold
    bool moderated = false;  // the archive has a moderator: a main-board run of the first places, or
                             // flagged, waits for one (pending) before it is ranked there
};

// Where a run stands with the moderator.
enum class Review { none, pending, approved, rejected };
const char* reviewName(Review review);

// A run to take, with the hash of the key its client sent (empty: none) and
// the hash of the key a new name gets.
struct Submission {
    NewRun run;
    std::string keyHash, newKeyHash;
};

enum class Outcome { accepted, duplicate, keyNeeded, wrongKey, lookAlike, failed };

struct Submitted {
    Outcome outcome = Outcome::accepted;
    std::int64_t id = 0;    // the new run, or the one it copies
    std::int64_t rank = 0;  // where it stands on its board among the other players' best
    bool claimed = false;   // the name was new: its key is the caller's
    bool pending = false;   // it waits for a moderator; rank is the place it would take
    std::string like;       // lookAlike: the claimed name it looks like
    std::string failure;    // failed: what went wrong (for the log)
};

struct BoardEntry {
    std::int64_t rank = 0, id = 0, ticks = 0, frequency = 0, timeNs = 0;
    std::string name, date, report;
};

// A place on a board, between two entries: the page after it or before it.
struct BoardCursor {
    std::int64_t timeNs = 0, runId = 0, rank = 0;  // the entry at the place's near side
};

struct BoardQuery {
    std::string board = "main";
    std::int64_t limit = 50;
    std::int64_t offset = 0;                // without a cursor
    std::optional<BoardCursor> after, before;
};

struct BoardPage {
    std::int64_t total = 0;
    std::vector<BoardEntry> runs;
    bool more = false;  // entries after the page's last
};

struct RunInfo {
    std::int64_t id = 0, ticks = 0, frequency = 0, frames = 0, completionFrame = 0, rank = 0;
    bool mainBoard = false;  // ranked (or to be ranked, pending) on the main board
    std::string name, date, finalLine, report;
    Review review = Review::none;
    std::string reviewReason, reviewedAt;
};

// A moderator's approval or rejection: what became of it.
struct Moderated {
    enum { done, noRun, notWaiting } outcome = done;
    Review review = Review::none;  // the run's state after (or, when not waiting, as it was)
    std::int64_t rank = 0;         // approved: its rank on the main board
    std::string name;
};

class Store {
public:
    explicit Store(std::unique_ptr<Database> db);
    const char* kind() const { return db_->kind(); }

    // Connects (again), migrates and prepares when needed. Throws Unavailable.
    void ready();
    // Throws, in words, when the database can be read but not written (a
    // read-only SQLite file or folder): found at the start, not at the first run.
    void checkWritable();

    // Takes the runs in one transaction (one commit, one sync for them all),
    // an answer for each in order. A run refused changes nothing. Throws
    // Unavailable when the database is gone (then none was taken).
    std::vector<Submitted> submitAll(const std::vector<Submission>& runs);
    BoardPage board(const BoardQuery& query);
    std::optional<RunInfo> run(std::int64_t id);
    std::optional<std::string> recording(std::int64_t id);
    bool remove(std::int64_t id);
    // The runs waiting for a moderator, fastest first, each with the place on
    // the main board it would take (BoardEntry::rank).
    std::vector<BoardEntry> pending(std::int64_t limit);
    // A pending run approved: ranked on the main board. Rejected (pending or
    // ranked there): off the main board, on the open board with the reason.
    Moderated approve(std::int64_t id, const std::string& at);
    Moderated reject(std::int64_t id, const std::string& reason, const std::string& at);

    // What runs and names of an older archive need: their world hash (from
    // their recording, verified again) and their skeleton.
    std::vector<std::pair<std::int64_t, std::string>> runsWithoutWorldHash(std::int64_t limit);
    // False when another run has this world hash already (a copy).
    bool setWorldHash(std::int64_t id, const std::string& hash);
    std::vector<std::string> namesWithoutSkeleton(std::int64_t limit);
    bool setSkeleton(const std::string& name, const std::string& skeleton);
    // A skeleton the archive cannot keep (a look-alike of an older name): the
    // name keeps no skeleton, and is not asked again.
    void markNoSkeleton(const std::string& name);
    // Runs an older version kept without a report: verified again for theirs.
    std::vector<std::pair<std::int64_t, std::string>> runsWithoutReport(std::int64_t limit);
    void setReport(std::int64_t id, const std::string& report);

    // For the benchmark's 100,000 runs: many at once, in one transaction, each
    // under a name of its own whose key hash is `keyHash`.
    void submitMany(const std::vector<NewRun>& runs, const std::string& keyHash);

    static int schemaVersion();

private:
    Submitted submitOne(const Submission& s, bool ranked);
    Moderated notDone(std::int64_t id);
    void refillBest(const std::string& board, const std::string& name);
    // (id, recording) of the runs a statement selects, `limit` at most.
    std::vector<std::pair<std::int64_t, std::string>> recordings(const char* statement, std::int64_t limit);
    std::int64_t rankOf(const std::string& board, const std::string& name, std::int64_t timeNs, std::int64_t id);
    void migrate();
    template <class F> auto transaction(F&& work, bool write = true);
    template <class F> auto readTransaction(F&& work) { return transaction(std::forward<F>(work), false); }

    std::unique_ptr<Database> db_;
    std::uint64_t preparedFor_ = 0;  // the connection the statements are prepared on
};
