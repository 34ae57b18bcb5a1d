#include <sqlite3.h>

#include <map>

#include "database.h"

namespace {

const char cannotWrite[] =
    "cannot be written; kwruns writes every run it takes: check the permissions of the file and of its folder "
    "(SQLite writes its log beside the file)";

class Sqlite : public Database {
public:
    explicit Sqlite(std::string path) : path_(std::move(path)) {}
    ~Sqlite() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has some.
        for (auto& [name, statement] : statements_) sqlite3_finalize(statement);
        if (db_) sqlite3_close(db_);
    }

    const char* kind() const override { return "sqlite"; }

    void connect() override {
        if (db_) return;
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // A failed open usually still leaves a handle, which holds the message and has to be
            // closed; closing a null one does nothing.
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open the SQLite database '" + path_ + "': " + why);
        }
        // Opened for writing, SQLite still opens a file it may only read, and
        // fails at the first write: the server would start, then refuse every run.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("the SQLite file '" + path_ + "' " + cannotWrite);
        }
        // A back-up (sqlite3 .backup) may hold the file a moment.
        sqlite3_busy_timeout(db_, 10000);
        // The write-ahead log, synced at every commit: an acknowledged run
        // survives the server being killed, and the machine losing power.
        try {
            // Switching to the log writes to the file and its folder, so a folder without write
            // permission shows up here, at the start. The busy timeout is set before it because
            // the switch may have to wait for a lock.
            execute("PRAGMA journal_mode=WAL");
        } catch (const std::exception& e) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("the SQLite file '" + path_ + "' (" + e.what() + ") " + cannotWrite);
        }
        execute("PRAGMA synchronous=FULL");
        // SQLite leaves foreign keys unchecked unless each connection asks for them.
        execute("PRAGMA foreign_keys=ON");
        ++connections_;
    }

    void execute(const std::string& sql) override {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is SQLite's own allocation: copied first, then freed.
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("SQLite: " + why + " (in: " + sql.substr(0, 60) + ")");
        }
    }

    void prepare(const std::string& name, const std::string& sql) override {
        sqlite3_stmt* statement = nullptr;
        // Compiles only the first statement in `sql`; the place where a rest would begin is not
        // asked for.
        if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("SQLite: cannot prepare " + name + ": " + sqlite3_errmsg(db_));
        // The old statement of that name is replaced only once the new one has compiled, so a
        // failed prepare leaves it usable.
        auto& slot = statements_[name];
        if (slot) sqlite3_finalize(slot);
        slot = statement;
    }

    std::vector<Row> run(const std::string& name, const std::vector<Param>& params) override {
        // A name that was never prepared throws std::out_of_range.
        sqlite3_stmt* statement = statements_.at(name);
        // SQLite refuses new bindings on a statement that is part way through its rows. Clearing
        // the old ones makes a parameter that is not bound this time read as null.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // To SQLite "$1" is a name, not a position, and names are numbered as they first
            // appear: in "b = $2 AND a = $1", $2 has index 1. Looking up the index keeps params in
            // their own order.
            const std::string label = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(statement, label.c_str());
            if (at == 0) continue;  // a parameter the statement does not use
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                sqlite3_bind_int64(statement, at, *n);
            else {
                const std::string& s = std::get<std::string>(params[i]);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on
                // how long `params` lives.
                sqlite3_bind_text(statement, at, s.data(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        std::vector<Row> rows;
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                // Read before the reset, and the reset before the throw, so that the failed
                // statement holds no lock on the file.
                const std::string why = sqlite3_errmsg(db_);
                sqlite3_reset(statement);
                throw std::runtime_error("SQLite: " + name + ": " + why);
            }
            Row row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // The text is asked for before its length, because asking may convert the value:
                // an integer 42 becomes "42", and sqlite3_column_bytes then gives 2. An SQL null
                // gives a null pointer.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                if (text)
                    row.emplace_back(std::string(text, std::size_t(sqlite3_column_bytes(statement, c))));
                else
                    row.emplace_back(std::nullopt);
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return rows;
    }

    std::uint64_t connections() const override { return connections_; }
    std::string idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    std::string migrationLock() const override { return ""; }  // BEGIN IMMEDIATE already holds the file
    // Takes the write lock at the start, so a second writer waits here, within the busy timeout,
    // rather than failing at its first write after it has read.
    std::string beginWrite() const override { return "BEGIN IMMEDIATE"; }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::uint64_t connections_ = 0;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) { return std::make_unique<Sqlite>(path); }

std::unique_ptr<Database> openDatabase(const std::string& url) {
    // 7 is the length of "sqlite:", so a bare "sqlite:" without a file is refused below. The rest
    // is the path as it stands: "sqlite:kwruns.sqlite" opens kwruns.sqlite in the working folder.
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) return openSqlite(url.substr(7));
    // The URL is passed on whole, since libpq reads both schemes itself.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgres(url);
    throw std::invalid_argument("--db " + url + ": give sqlite:FILE or a postgresql://... URL");
}
