/*
 * Keeps players, their runs and the ranked boards in a Database, with one set of SQL for SQLite
 * and PostgreSQL. The calls that read or write runs begin with ready(), which connects, brings the
 * schema up to date and prepares the statements when the connection is new. Runs are added and
 * removed through transaction(), so a run, its player's best rows and the player counts change
 * together or not at all. The best and boards tables are derived from runs: submitting updates
 * them, and remove() refills them from the runs that are left.
 */
#include "store.h"

#include <utility>

#include "keys.h"

namespace {

// The schema, one version after another: a database at version N gets the
// steps after N. {id} is the run id column, the one thing the two differ in.
struct Migration {
    int version;
    std::vector<const char*> steps;
};
// Versions must rise down the array: schemaVersion() reads the last entry, and migrate() applies
// the entries in order and skips those at or below the database's version. An edit to an applied
// version therefore reaches new databases only; a change to existing ones needs a new entry.
const Migration migrations[] = {
    {1,
     {"CREATE TABLE players (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, claimed_at TEXT NOT NULL)",
      "CREATE TABLE runs (id {id}, name TEXT NOT NULL REFERENCES players (name), main_board INTEGER NOT NULL,"
      " ticks BIGINT NOT NULL, frequency BIGINT NOT NULL, time_ns BIGINT NOT NULL, frames BIGINT NOT NULL,"
      " completion_frame BIGINT NOT NULL, hash TEXT NOT NULL UNIQUE, submitted_at TEXT NOT NULL,"
      " final_line TEXT NOT NULL, recording TEXT NOT NULL)",
      "CREATE INDEX runs_by_name ON runs (name, time_ns, id)",
      // Each player's best run on each board ('main', 'open'), kept by every
      // accepted run's transaction: the board is this table in order.
      "CREATE TABLE best (board TEXT NOT NULL, name TEXT NOT NULL, run_id BIGINT NOT NULL,"
      " time_ns BIGINT NOT NULL, PRIMARY KEY (board, name))",
      "CREATE INDEX best_in_order ON best (board, time_ns, run_id)",
      "CREATE INDEX best_by_run ON best (run_id)"}},
    // The number of players on each board, kept beside it: a page of the board
    // then does not count 100,000 rows to say how many there are.
    {2,
     {"CREATE TABLE boards (board TEXT PRIMARY KEY, players BIGINT NOT NULL)",
      "INSERT INTO boards (board, players) SELECT 'main', COUNT(*) FROM best WHERE board = 'main'",
      "INSERT INTO boards (board, players) SELECT 'open', COUNT(*) FROM best WHERE board = 'open'"}},
};

struct Statement {
    const char* name;
    const char* sql;
};
// The order of a board is time, then run id, and best_upsert, rank, board_page and refill_best
// must agree on it. Against a best of time 5000 and id 7, a run of 5000 with id 9 changes nothing,
// and one of 4999 with id 9 replaces it. claim and insert_run return no row on a conflict, which
// is how submitInTransaction() tells a known name or a repeated hash from a new one.
const Statement statements[] = {
    // Locks the player's row (an update that changes nothing, the same on both):
    // two servers taking runs of one name take them one after the other.
    {"player_key", "UPDATE players SET key_hash = key_hash WHERE name = $1 RETURNING key_hash"},
    {"has_best", "SELECT run_id FROM best WHERE board = $1 AND name = $2"},
    {"count_player", "UPDATE boards SET players = players + $2 WHERE board = $1"},
    {"run_name", "SELECT name FROM runs WHERE id = $1"},
    {"claim", "INSERT INTO players (name, key_hash, claimed_at) VALUES ($1, $2, $3) "
              "ON CONFLICT (name) DO NOTHING RETURNING name"},
    {"insert_run", "INSERT INTO runs (name, main_board, ticks, frequency, time_ns, frames, completion_frame, hash,"
                   " submitted_at, final_line, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
                   "ON CONFLICT (hash) DO NOTHING RETURNING id"},
    {"run_by_hash", "SELECT id FROM runs WHERE hash = $1"},
    {"best_upsert", "INSERT INTO best (board, name, run_id, time_ns) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (board, name) DO UPDATE SET run_id = excluded.run_id, time_ns = excluded.time_ns "
                    "WHERE excluded.time_ns < best.time_ns "
                    "OR (excluded.time_ns = best.time_ns AND excluded.run_id < best.run_id)"},
    // A range of the board's index: the runs ahead of this one.
    {"rank", "SELECT COUNT(*) FROM best WHERE board = $1 AND name <> $2 AND (time_ns, run_id) < ($3, $4)"},
    {"board_page", "SELECT b.run_id, b.name, r.ticks, r.frequency, r.submitted_at FROM best b "
                   "JOIN runs r ON r.id = b.run_id WHERE b.board = $1 ORDER BY b.time_ns, b.run_id "
                   "LIMIT $2 OFFSET $3"},
    {"board_total", "SELECT players FROM boards WHERE board = $1"},
    {"run_info", "SELECT id, name, ticks, frequency, frames, completion_frame, main_board, submitted_at, final_line,"
                 " time_ns FROM runs WHERE id = $1"},
    {"run_recording", "SELECT recording FROM runs WHERE id = $1"},
    {"remove_best", "DELETE FROM best WHERE run_id = $1 RETURNING board"},
    {"remove_run", "DELETE FROM runs WHERE id = $1 RETURNING name"},
    {"refill_best", "INSERT INTO best (board, name, run_id, time_ns) SELECT $1, name, id, time_ns FROM runs "
                    "WHERE name = $2 AND ($1 = 'open' OR main_board = 1) ORDER BY time_ns, id LIMIT 1 "
                    "ON CONFLICT (board, name) DO NOTHING"},
};

// Both databases hand numbers over as text. Null reads as 0, and text that is no number throws.
std::int64_t number(const std::optional<std::string>& value) { return value ? std::stoll(*value) : 0; }

}  // namespace

int Store::schemaVersion() { return migrations[std::size(migrations) - 1].version; }

Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}

// Runs work between BEGIN and COMMIT and returns its result only once the commit has succeeded.
// Whatever work throws rolls everything back and goes on to the caller, so throwing is also how
// work cancels its own writes. The result is held in a variable, so work must return a value.
template <class F> auto Store::transaction(F&& work, bool write) {
    // A read takes no lock: on SQLite it reads beside the writer's connection.
    db_->execute(write ? db_->beginWrite() : "BEGIN");
    try {
        auto result = work();
        db_->execute("COMMIT");
        return result;
    } catch (...) {
        try {
            db_->execute("ROLLBACK");
        } catch (...) {
            // The connection is gone with the transaction.
        }
        throw;
    }
}

void Store::migrate() {
    db_->execute(db_->beginWrite());
    try {
        // Taken before the version is read, so that a second server starting at the same time
        // waits and then finds the finished schema instead of creating the tables again.
        if (!db_->migrationLock().empty()) db_->execute(db_->migrationLock());
        db_->execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        db_->prepare("schema_version", "SELECT version FROM schema_version");
        const auto rows = db_->run("schema_version", {});
        const int at = rows.empty() ? 0 : int(number(rows[0][0]));
        if (at > schemaVersion())
            throw std::runtime_error("the database is at schema version " + std::to_string(at) +
                                     ", newer than this kwruns knows (" + std::to_string(schemaVersion()) + ")");
        for (const Migration& m : migrations) {
            if (m.version <= at) continue;
            // A copy, so that filling in {id} leaves the shared table as it is. Only the first
            // {id} of a step is replaced.
            for (std::string step : m.steps) {
                const auto id = step.find("{id}");
                if (id != std::string::npos) step.replace(id, 4, db_->idColumn());
                db_->execute(step);
            }
        }
        if (at < schemaVersion()) {
            // The table holds one row, the current version; an empty table counts as version 0
            // above.
            db_->execute("DELETE FROM schema_version");
            db_->execute("INSERT INTO schema_version (version) VALUES (" + std::to_string(schemaVersion()) + ")");
        }
        db_->execute("COMMIT");
    } catch (...) {
        try {
            db_->execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void Store::ready() {
    db_->connect();
    // Prepared statements belong to a connection, so a changed count means they must be prepared
    // again. On an unchanged connection the schema is not looked at either.
    if (preparedFor_ == db_->connections()) return;
    migrate();
    for (const Statement& s : statements) db_->prepare(s.name, s.sql);
    preparedFor_ = db_->connections();
}

// One more than the number of other players whose best is ahead. The player's own best is left
// out: with others at 10 and 12 and the player's best at 11, a second run of 13 ranks 3, not 4.
std::int64_t Store::rankOf(const std::string& board, const std::string& name, std::int64_t timeNs, std::int64_t id) {
    return 1 + number(db_->run("rank", {board, name, timeNs, id}).at(0).at(0));
}

Submitted Store::submitInTransaction(const NewRun& run, const std::string& keyHash, const std::string& newKeyHash,
                                     bool ranked) {
    Submitted result;
    // On a known name this also locks the player until the transaction ends. An unknown name has
    // no row to lock, so the claim below settles who gets it.
    auto known = db_->run("player_key", {run.name});
    if (known.empty()) {
        result.claimed = !db_->run("claim", {run.name, newKeyHash, run.submittedAt}).empty();
        // Claimed by another server a moment ago: then it is a known name.
        if (!result.claimed) known = db_->run("player_key", {run.name});
    }
    if (!result.claimed) {
        // Reached only for a name that was already held; a name claimed in this transaction has no
        // earlier key to match.
        if (keyHash.empty()) return {Outcome::keyNeeded};
        if (!sameHash(keyHash, known.at(0).at(0).value_or(""))) return {Outcome::wrongKey};
    }
    const auto inserted = db_->run(
        "insert_run", {run.name, std::int64_t(run.mainBoard), run.ticks, run.frequency, run.timeNs, run.frames,
                       run.completionFrame, run.hash, run.submittedAt, run.finalLine, run.recording});
    // No row means a run with this hash is already stored, under whichever name; its id is
    // reported.
    if (inserted.empty()) {
        result.outcome = Outcome::duplicate;
        result.id = number(db_->run("run_by_hash", {run.hash}).at(0).at(0));
        // submit() rolls a duplicate back, and a claim made above goes with it, so the name must
        // not be reported as claimed.
        result.claimed = false;
        return result;
    }
    result.id = number(inserted[0][0]);
    for (const char* board : {"open", "main"}) {
        if (board == std::string("main") && !run.mainBoard) continue;
        // Asked before best_upsert, which leaves a row in either case; asked after it, a player's
        // first run on a board would not be counted. The player lock keeps another server from
        // adding that first row in between.
        if (db_->run("has_best", {std::string(board), run.name}).empty())
            db_->run("count_player", {std::string(board), std::int64_t(1)});
        db_->run("best_upsert", {std::string(board), run.name, result.id, run.timeNs});
    }
    // Counting the runs ahead costs a query for each run, so submitMany() goes without it.
    if (ranked) result.rank = rankOf(run.mainBoard ? "main" : "open", run.name, run.timeNs, result.id);
    return result;
}

// A refusal changes nothing: its transaction is rolled back.
struct Refused {
    Submitted result;
};

Submitted Store::submit(const NewRun& run, const std::string& keyHash, const std::string& newKeyHash) {
    ready();
    try {
        return transaction([&] {
            Submitted s = submitInTransaction(run, keyHash, newKeyHash, true);
            // Leaves transaction() by an exception so that it rolls back; the catch below turns it
            // into an ordinary result again.
            if (s.outcome != Outcome::accepted) throw Refused{s};
            return s;
        });
    } catch (const Refused& r) {
        return r.result;
    }
}

// Adds the runs in one transaction, so an exception on one undoes them all. Outcomes are not
// looked at: a duplicate adds no run, and the loop goes on. New names are claimed with the same
// key hash that known names are checked against.
void Store::submitMany(const std::vector<NewRun>& runs, const std::string& keyHash) {
    ready();
    transaction([&] {
        for (const NewRun& run : runs) submitInTransaction(run, keyHash, keyHash, false);
        return 0;
    });
}

BoardPage Store::board(const std::string& board, std::int64_t offset, std::int64_t limit) {
    ready();
    return readTransaction([&] {
        BoardPage page;
        // Migration 2 writes a row for 'main' and one for 'open'; another board name finds none,
        // and at() throws.
        page.total = number(db_->run("board_total", {board}).at(0).at(0));
        // A player has one row on a board, so the position is the rank: with offset 100 the first
        // entry is 101.
        std::int64_t rank = offset;
        for (const Row& row : db_->run("board_page", {board, limit, offset})) {
            BoardEntry e;
            e.rank = ++rank;
            e.id = number(row[0]);
            e.name = row[1].value_or("");
            e.ticks = number(row[2]);
            e.frequency = number(row[3]);
            e.date = row[4].value_or("");
            page.runs.push_back(std::move(e));
        }
        return page;
    });
}

std::optional<RunInfo> Store::run(std::int64_t id) {
    ready();
    return readTransaction([&]() -> std::optional<RunInfo> {
        const auto rows = db_->run("run_info", {id});
        if (rows.empty()) return std::nullopt;
        const Row& row = rows[0];
        RunInfo info;
        info.id = number(row[0]);
        info.name = row[1].value_or("");
        info.ticks = number(row[2]);
        info.frequency = number(row[3]);
        info.frames = number(row[4]);
        info.completionFrame = number(row[5]);
        info.mainBoard = number(row[6]) != 0;
        info.date = row[7].value_or("");
        info.finalLine = row[8].value_or("");
        // The rank this run has against the other players' bests, even when its own player has a
        // faster one.
        info.rank = rankOf(info.mainBoard ? "main" : "open", info.name, number(row[9]), info.id);
        return info;
    });
}

std::optional<std::string> Store::recording(std::int64_t id) {
    ready();
    // A single statement, so it needs no transaction around it. An unknown id gives nullopt, apart
    // from an empty recording.
    const auto rows = db_->run("run_recording", {id});
    if (rows.empty()) return std::nullopt;
    return rows[0][0].value_or("");
}

bool Store::remove(std::int64_t id) {
    ready();
    return transaction([&] {
        const auto named = db_->run("run_name", {id});
        if (named.empty()) return false;
        const std::string name = named[0][0].value_or("");
        // Run for its lock alone: no submission under this name can change the best rows between
        // the removal and the refill.
        db_->run("player_key", {name});
        // Gives back the boards on which this was the player's best run. For a slower run there
        // are none, and the loop below does nothing.
        const auto boards = db_->run("remove_best", {id});
        // The run must be gone before the refill, which would otherwise choose it again as the
        // fastest.
        db_->run("remove_run", {id});
        for (const Row& board : boards) {
            db_->run("refill_best", {board[0].value_or(""), name});
            // No best after the refill means the player has no run left for this board, so the
            // count gives back the 1 that submitting added. With runs of 10 and 12, removing the
            // 10 puts the 12 in its place and the count stays; removing the 12 as well lowers it.
            if (db_->run("has_best", {board[0].value_or(""), name}).empty())
                db_->run("count_player", {board[0].value_or(""), std::int64_t(-1)});
        }
        return true;
    });
}
