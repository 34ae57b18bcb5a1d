#include "store.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "keys.h"
#include "limits.h"

namespace {

// The schema, one version after another: a database at version N gets the
// steps after N. {id} is the run id column, the one thing the two differ in.
struct Migration {
    int version;
    std::vector<const char*> steps;
};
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
    // A run is what the world saw (each frame's time step and keys), not its
    // text: runs of older versions get theirs at the server's start, verified
    // again. A name is compared by its look-alike skeleton.
    {3,
     {"ALTER TABLE runs ADD COLUMN world_hash TEXT",
      "CREATE UNIQUE INDEX runs_by_world ON runs (world_hash)",
      "ALTER TABLE players ADD COLUMN skeleton TEXT",
      "CREATE UNIQUE INDEX players_by_skeleton ON players (skeleton)"}},
    // How each run was played (the plausibility report), and the moderator's
    // word on it: 'none' (ranked without one), 'pending', 'approved' or
    // 'rejected' (with the reason). Runs of older versions get their report
    // at the server's start, verified again; they stay ranked as they were.
    {4,
     {"ALTER TABLE runs ADD COLUMN report TEXT",
      "ALTER TABLE runs ADD COLUMN review TEXT NOT NULL DEFAULT 'none'",
      "ALTER TABLE runs ADD COLUMN review_reason TEXT",
      "ALTER TABLE runs ADD COLUMN reviewed_at TEXT",
      "CREATE INDEX runs_by_review ON runs (review, time_ns, id)"}},
};

const char* const reviewNames[] = {"none", "pending", "approved", "rejected"};

Review reviewOf(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == reviewNames[i]) return Review(i);
    return Review::none;
}

// The skeleton of a name that cannot keep its own (an older look-alike):
// unique, and like no name's, since names hold no control characters.
std::string noSkeleton(const std::string& name) { return "\x01" + name; }

struct Statement {
    const char* name;
    const char* sql;
};
const Statement statements[] = {
    {"copy_of", "SELECT id FROM runs WHERE world_hash = $1"},
    // Locks the player's row (an update that changes nothing, the same on both):
    // two servers taking runs of one name take them one after the other.
    {"player_key", "UPDATE players SET key_hash = key_hash WHERE name = $1 RETURNING key_hash"},
    {"look_alike", "SELECT name FROM players WHERE skeleton = $1 AND name <> $2"},
    {"claim", "INSERT INTO players (name, key_hash, claimed_at, skeleton) VALUES ($1, $2, $3, $4) "
              "ON CONFLICT DO NOTHING RETURNING name"},
    {"unclaim", "DELETE FROM players WHERE name = $1"},
    {"insert_run", "INSERT INTO runs (name, main_board, ticks, frequency, time_ns, frames, completion_frame, hash,"
                   " world_hash, submitted_at, final_line, recording, report, review)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8, $9, $10, $11, $12, $13) "
                   "ON CONFLICT DO NOTHING RETURNING id"},
    // A player's first run on a board counts them on it: the run's boards are
    // $1 and $2 (the same one twice for a run of the open board alone).
    {"count_new_best", "UPDATE boards SET players = players + 1 WHERE board IN ($1, $2) AND NOT EXISTS "
                       "(SELECT 1 FROM best WHERE best.board = boards.board AND best.name = $3)"},
    {"best_upsert", "INSERT INTO best (board, name, run_id, time_ns) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (board, name) DO UPDATE SET run_id = excluded.run_id, time_ns = excluded.time_ns "
                    "WHERE excluded.time_ns < best.time_ns "
                    "OR (excluded.time_ns = best.time_ns AND excluded.run_id < best.run_id)"},
    {"best_upsert_both", "INSERT INTO best (board, name, run_id, time_ns) VALUES ('open', $1, $2, $3), "
                         "('main', $1, $2, $3) "
                         "ON CONFLICT (board, name) DO UPDATE SET run_id = excluded.run_id, "
                         "time_ns = excluded.time_ns WHERE excluded.time_ns < best.time_ns "
                         "OR (excluded.time_ns = best.time_ns AND excluded.run_id < best.run_id)"},
    // A range of the board's index: the runs ahead of this one.
    {"rank", "SELECT COUNT(*) FROM best WHERE board = $1 AND name <> $2 AND (time_ns, run_id) < ($3, $4)"},
    {"board_page", "SELECT b.run_id, b.name, r.ticks, r.frequency, r.submitted_at, b.time_ns, r.report FROM best b "
                   "JOIN runs r ON r.id = b.run_id WHERE b.board = $1 ORDER BY b.time_ns, b.run_id "
                   "LIMIT $2 OFFSET $3"},
    // Pages by the last entry seen: the index from there, however deep.
    {"board_after", "SELECT b.run_id, b.name, r.ticks, r.frequency, r.submitted_at, b.time_ns, r.report FROM best b "
                    "JOIN runs r ON r.id = b.run_id WHERE b.board = $1 AND (b.time_ns, b.run_id) > ($2, $3) "
                    "ORDER BY b.time_ns, b.run_id LIMIT $4"},
    {"board_before", "SELECT b.run_id, b.name, r.ticks, r.frequency, r.submitted_at, b.time_ns, r.report FROM best b "
                     "JOIN runs r ON r.id = b.run_id WHERE b.board = $1 AND (b.time_ns, b.run_id) < ($2, $3) "
                     "ORDER BY b.time_ns DESC, b.run_id DESC LIMIT $4"},
    {"board_total", "SELECT players FROM boards WHERE board = $1"},
    {"run_info", "SELECT id, name, ticks, frequency, frames, completion_frame, main_board, submitted_at, final_line,"
                 " time_ns, report, review, review_reason, reviewed_at FROM runs WHERE id = $1"},
    {"run_recording", "SELECT recording FROM runs WHERE id = $1"},
    {"run_name", "SELECT name FROM runs WHERE id = $1"},
    {"has_best", "SELECT run_id FROM best WHERE board = $1 AND name = $2"},
    {"count_player", "UPDATE boards SET players = players + $2 WHERE board = $1"},
    {"remove_best", "DELETE FROM best WHERE run_id = $1 RETURNING board"},
    {"remove_run", "DELETE FROM runs WHERE id = $1 RETURNING name"},
    {"refill_best", "INSERT INTO best (board, name, run_id, time_ns) SELECT $1, name, id, time_ns FROM runs "
                    "WHERE name = $2 AND ($1 = 'open' OR (main_board = 1 AND review IN ('none', 'approved'))) "
                    "ORDER BY time_ns, id LIMIT 1 "
                    "ON CONFLICT (board, name) DO NOTHING"},
    {"unhashed_runs", "SELECT id, recording FROM runs WHERE world_hash IS NULL ORDER BY id LIMIT $1"},
    {"set_world_hash", "UPDATE runs SET world_hash = $2 WHERE id = $1 AND NOT EXISTS "
                       "(SELECT 1 FROM runs WHERE world_hash = $2)"},
    {"hashed", "SELECT id FROM runs WHERE id = $1 AND world_hash IS NOT NULL"},
    {"unchecked_names", "SELECT name FROM players WHERE skeleton IS NULL ORDER BY claimed_at, name LIMIT $1"},
    {"set_skeleton", "UPDATE players SET skeleton = $2 WHERE name = $1 AND NOT EXISTS "
                     "(SELECT 1 FROM players WHERE skeleton = $2)"},
    {"skeleton_of", "SELECT skeleton FROM players WHERE name = $1"},
    // The runs waiting for a moderator, each with the place it would take.
    {"pending", "SELECT r.id, r.name, r.ticks, r.frequency, r.submitted_at, r.time_ns, r.report, 1 + (SELECT COUNT(*)"
                " FROM best b WHERE b.board = 'main' AND b.name <> r.name AND (b.time_ns, b.run_id) < (r.time_ns, r.id))"
                " FROM runs r WHERE r.review = 'pending' ORDER BY r.time_ns, r.id LIMIT $1"},
    {"approve", "UPDATE runs SET review = 'approved', reviewed_at = $2 WHERE id = $1 AND review = 'pending' "
                "RETURNING name, time_ns"},
    {"reject", "UPDATE runs SET review = 'rejected', review_reason = $2, reviewed_at = $3 "
               "WHERE id = $1 AND main_board = 1 AND review <> 'rejected' RETURNING name"},
    {"review_of", "SELECT review, main_board FROM runs WHERE id = $1"},
    {"remove_main_best", "DELETE FROM best WHERE board = 'main' AND run_id = $1 RETURNING board"},
    {"unreported_runs", "SELECT id, recording FROM runs WHERE report IS NULL ORDER BY id LIMIT $1"},
    {"set_report", "UPDATE runs SET report = $2 WHERE id = $1"},
};

Submitted outcome(Outcome o, std::int64_t id = 0, std::string like = {}) {
    Submitted s;
    s.outcome = o;
    s.id = id;
    s.like = std::move(like);
    return s;
}

// Both databases hand numbers over as text. Null reads as 0, and text that is no number throws.
std::int64_t number(const std::optional<std::string>& value) { return value ? std::stoll(*value) : 0; }

// A board's line from a row whose first columns are the run's id, name, ticks,
// frequency, date, time in nanoseconds and report; its rank is the caller's.
BoardEntry boardEntry(const Row& row) {
    BoardEntry e;
    e.id = number(row[0]);
    e.name = row[1].value_or("");
    e.ticks = number(row[2]);
    e.frequency = number(row[3]);
    e.date = row[4].value_or("");
    e.timeNs = number(row[5]);
    e.report = row[6].value_or("");
    return e;
}

}  // namespace

const char* reviewName(Review review) { return reviewNames[int(review)]; }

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
    transaction([&] {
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
            for (std::string step : m.steps) {
                const auto id = step.find("{id}");
                if (id != std::string::npos) step.replace(id, 4, db_->idColumn());
                db_->execute(step);
            }
        }
        if (at < schemaVersion()) {
            db_->execute("DELETE FROM schema_version");
            db_->execute("INSERT INTO schema_version (version) VALUES (" + std::to_string(schemaVersion()) + ")");
        }
        return at;
    });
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

void Store::checkWritable() {
    ready();
    db_->execute(db_->beginWrite());
    try {
        db_->execute("UPDATE schema_version SET version = version");
    } catch (const std::exception& e) {
        try {
            db_->execute("ROLLBACK");
        } catch (...) {
        }
        throw std::runtime_error(std::string("the database cannot be written (") + e.what() +
                                 "); kwruns writes every run it takes: check the permissions of the file and of "
                                 "its folder (SQLite writes its log beside the file)");
    }
    db_->execute("ROLLBACK");
}

// One more than the number of other players whose best is ahead. The player's own best is left
// out: with others at 10 and 12 and the player's best at 11, a second run of 13 ranks 3, not 4.
std::int64_t Store::rankOf(const std::string& board, const std::string& name, std::int64_t timeNs, std::int64_t id) {
    return 1 + number(db_->run("rank", {board, name, timeNs, id}).at(0).at(0));
}

// One run inside the group's transaction. Every refusal is found before the
// run writes anything, but one: a name claimed here whose run then turns out a
// copy (another server took the same run a moment ago), whose claim is undone.
Submitted Store::submitOne(const Submission& s, bool ranked) {
    const NewRun& run = s.run;
    Submitted result;
    // Round trips are what a run costs PostgreSQL: the statements that do not
    // wait on each other's answers go together.
    // A moderated run for the main board: the place it would take among the
    // others' best (after those of its time) decides whether it waits.
    const bool askPlace = run.mainBoard && run.moderated;
    std::vector<Database::Call> calls{{"copy_of", {run.worldHash}}, {"player_key", {run.name}}};
    if (askPlace) calls.push_back({"rank", {std::string("main"), run.name, run.timeNs, INT64_MAX}});
    auto first = db_->runAll(calls);
    const auto& copy = first[0];
    const std::int64_t place = askPlace ? 1 + number(first[2].at(0).at(0)) : 0;
    result.pending = askPlace && (run.flagged || place <= limit(LimitId::moderatedPlaces));
    if (!copy.empty()) return outcome(Outcome::duplicate, number(copy[0][0]));
    auto known = std::move(first[1]);
    if (known.empty()) {
        const auto like = db_->run("look_alike", {run.skeleton, run.name});
        if (!like.empty()) return outcome(Outcome::lookAlike, 0, like[0][0].value_or(""));
        result.claimed = !db_->run("claim", {run.name, s.newKeyHash, run.submittedAt, run.skeleton}).empty();
        if (!result.claimed) {
            // Claimed a moment ago by another server: the name, or a look-alike.
            known = db_->run("player_key", {run.name});
            if (known.empty()) {
                const auto taken = db_->run("look_alike", {run.skeleton, run.name});
                return outcome(Outcome::lookAlike, 0, taken.empty() ? "" : taken[0][0].value_or(""));
            }
        }
    }
    if (!result.claimed) {
        if (s.keyHash.empty()) return outcome(Outcome::keyNeeded);
        if (!sameHash(s.keyHash, known.at(0).at(0).value_or(""))) return outcome(Outcome::wrongKey);
    }
    const auto inserted = db_->run(
        "insert_run", {run.name, std::int64_t(run.mainBoard), run.ticks, run.frequency, run.timeNs, run.frames,
                       run.completionFrame, run.worldHash, run.submittedAt, run.finalLine, run.recording, run.report,
                       std::string(result.pending ? "pending" : "none")});
    if (inserted.empty()) {
        if (result.claimed) db_->run("unclaim", {run.name});
        const auto taken = db_->run("copy_of", {run.worldHash});
        return outcome(Outcome::duplicate, taken.empty() ? 0 : number(taken[0][0]));
    }
    result.id = number(inserted[0][0]);
    // A pending run is on the open board alone until a moderator approves it.
    const bool onMain = run.mainBoard && !result.pending;
    const std::string board = onMain ? "main" : "open";
    std::vector<Database::Call> best{
        {"count_new_best", {std::string("open"), board, run.name}},
        onMain ? Database::Call{"best_upsert_both", {run.name, result.id, run.timeNs}}
               : Database::Call{"best_upsert", {board, run.name, result.id, run.timeNs}}};
    if (ranked && !result.pending) best.push_back({"rank", {board, run.name, run.timeNs, result.id}});
    const auto answers = db_->runAll(best);
    if (result.pending) result.rank = place;
    else if (ranked) result.rank = 1 + number(answers.back().at(0).at(0));
    return result;
}

std::vector<Submitted> Store::submitAll(const std::vector<Submission>& runs) {
    ready();
    try {
        return transaction([&] {
            std::vector<Submitted> answers;
            for (const Submission& s : runs) answers.push_back(submitOne(s, true));
            return answers;
        });
    } catch (const Unavailable&) {
        throw;
    } catch (const std::exception&) {
        if (runs.size() == 1) {
            std::vector<Submitted> answers(1);
            try {
                answers[0] = transaction([&] { return submitOne(runs[0], true); });
            } catch (const Unavailable&) {
                throw;
            } catch (const std::exception& e) {
                answers[0].outcome = Outcome::failed;
                answers[0].failure = e.what();
            }
            return answers;
        }
        // One run failed the group: each again in a transaction of its own, so
        // that the others are taken and the failure is that run's alone.
        std::vector<Submitted> answers;
        for (const Submission& s : runs) answers.push_back(submitAll({s}).at(0));
        return answers;
    }
}

void Store::submitMany(const std::vector<NewRun>& runs, const std::string& keyHash) {
    ready();
    transaction([&] {
        for (const NewRun& run : runs) submitOne({run, keyHash, keyHash}, false);
        return 0;
    });
}

BoardPage Store::board(const BoardQuery& q) {
    ready();
    return readTransaction([&] {
        BoardPage page;
        page.total = number(db_->run("board_total", {q.board}).at(0).at(0));
        // One entry more than asked: whether there are more after the page.
        const std::int64_t asked = q.limit + 1;
        std::vector<Row> rows;
        std::int64_t rank = q.offset;
        if (q.after) {
            rows = db_->run("board_after", {q.board, q.after->timeNs, q.after->runId, asked});
            rank = q.after->rank;
        } else if (q.before) {
            rows = db_->run("board_before", {q.board, q.before->timeNs, q.before->runId, q.limit});
            std::reverse(rows.begin(), rows.end());
            rank = std::max<std::int64_t>(0, q.before->rank - 1 - std::int64_t(rows.size()));
            page.more = true;
        } else {
            rows = db_->run("board_page", {q.board, asked, q.offset});
        }
        if (!q.before && std::int64_t(rows.size()) > q.limit) {
            rows.pop_back();
            page.more = true;
        }
        for (const Row& row : rows) {
            BoardEntry e = boardEntry(row);
            e.rank = ++rank;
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
        info.report = row[10].value_or("");
        info.review = reviewOf(row[11].value_or("none"));
        info.reviewReason = row[12].value_or("");
        info.reviewedAt = row[13].value_or("");
        // A rejected run is the open board's alone; a pending one's rank is the place it would take.
        if (info.review == Review::rejected) info.mainBoard = false;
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
        db_->run("player_key", {name});
        const auto boards = db_->run("remove_best", {id});
        db_->run("remove_run", {id});
        for (const Row& board : boards) refillBest(board[0].value_or(""), name);
        return true;
    });
}

// A board lost the player's best run: their next best there takes its place,
// or they are counted off it.
void Store::refillBest(const std::string& board, const std::string& name) {
    db_->run("refill_best", {board, name});
    if (db_->run("has_best", {board, name}).empty()) db_->run("count_player", {board, std::int64_t(-1)});
}

std::vector<std::pair<std::int64_t, std::string>> Store::recordings(const char* statement, std::int64_t limit) {
    ready();
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (const Row& row : db_->run(statement, {limit})) out.emplace_back(number(row[0]), row[1].value_or(""));
    return out;
}

std::vector<std::pair<std::int64_t, std::string>> Store::runsWithoutWorldHash(std::int64_t limit) {
    return recordings("unhashed_runs", limit);
}

bool Store::setWorldHash(std::int64_t id, const std::string& hash) {
    ready();
    return transaction([&] {
        db_->run("set_world_hash", {id, hash});
        return !db_->run("hashed", {id}).empty();
    });
}

std::vector<std::string> Store::namesWithoutSkeleton(std::int64_t limit) {
    ready();
    std::vector<std::string> out;
    for (const Row& row : db_->run("unchecked_names", {limit})) out.push_back(row[0].value_or(""));
    return out;
}

bool Store::setSkeleton(const std::string& name, const std::string& skeleton) {
    ready();
    return transaction([&] {
        db_->run("set_skeleton", {name, skeleton});
        const auto rows = db_->run("skeleton_of", {name});
        return !rows.empty() && rows[0][0] && *rows[0][0] == skeleton;
    });
}

void Store::markNoSkeleton(const std::string& name) {
    ready();
    transaction([&] {
        db_->run("set_skeleton", {name, noSkeleton(name)});
        return 0;
    });
}

std::vector<BoardEntry> Store::pending(std::int64_t limit) {
    ready();
    return readTransaction([&] {
        std::vector<BoardEntry> out;
        for (const Row& row : db_->run("pending", {limit})) {
            BoardEntry e = boardEntry(row);
            e.rank = number(row[7]);
            out.push_back(std::move(e));
        }
        return out;
    });
}

// Not done: no such run, or not in a state the step takes (as it is).
Moderated Store::notDone(std::int64_t id) {
    Moderated m;
    const auto rows = db_->run("review_of", {id});
    m.outcome = rows.empty() ? Moderated::noRun : Moderated::notWaiting;
    if (!rows.empty()) m.review = number(rows[0][1]) == 0 ? Review::none : reviewOf(rows[0][0].value_or("none"));
    return m;
}

Moderated Store::approve(std::int64_t id, const std::string& at) {
    ready();
    return transaction([&] {
        const auto approved = db_->run("approve", {id, at});
        if (approved.empty()) return notDone(id);
        Moderated m;
        m.review = Review::approved;
        m.name = approved[0][0].value_or("");
        const std::int64_t timeNs = number(approved[0][1]);
        db_->run("player_key", {m.name});
        const auto answers = db_->runAll({{"count_new_best", {std::string("main"), std::string("main"), m.name}},
                                          {"best_upsert", {std::string("main"), m.name, id, timeNs}},
                                          {"rank", {std::string("main"), m.name, timeNs, id}}});
        m.rank = 1 + number(answers.back().at(0).at(0));
        return m;
    });
}

Moderated Store::reject(std::int64_t id, const std::string& reason, const std::string& at) {
    ready();
    return transaction([&] {
        const auto rejected = db_->run("reject", {id, reason, at});
        if (rejected.empty()) return notDone(id);
        Moderated m;
        m.review = Review::rejected;
        m.name = rejected[0][0].value_or("");
        db_->run("player_key", {m.name});
        // Ranked on the main board: off it, and the player's next best there (if any) takes its place.
        if (!db_->run("remove_main_best", {id}).empty()) refillBest("main", m.name);
        return m;
    });
}

std::vector<std::pair<std::int64_t, std::string>> Store::runsWithoutReport(std::int64_t limit) {
    return recordings("unreported_runs", limit);
}

void Store::setReport(std::int64_t id, const std::string& report) {
    ready();
    transaction([&] {
        db_->run("set_report", {id, report});
        return 0;
    });
}
