#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// One connection to SQLite or PostgreSQL, statements prepared by name. The SQL
// is the same on both: parameters are written $1, $2, ... (SQLite takes those
// as named parameters). Every value comes back as text, or empty for NULL.
using Param = std::variant<std::int64_t, std::string>;
using Row = std::vector<std::optional<std::string>>;

// The database cannot be reached (PostgreSQL down or restarting). The caller
// answers "unavailable, try again"; the next call connects again.
struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
public:
    virtual ~Database() = default;
    virtual const char* kind() const = 0;  // "sqlite" or "postgresql"
    // Connects when not connected; throws Unavailable when it cannot.
    virtual void connect() = 0;
    // Runs SQL with no parameters and no result (the schema, transactions).
    virtual void execute(const std::string& sql) = 0;
    // Prepares a statement on this connection (again after each reconnection:
    // see `connected`).
    virtual void prepare(const std::string& name, const std::string& sql) = 0;
    virtual std::vector<Row> run(const std::string& name, const std::vector<Param>& params) = 0;
    // Several statements in order, each with its parameters, and their rows;
    // PostgreSQL sends them all before it reads an answer (one round trip).
    struct Call {
        std::string name;
        std::vector<Param> params;
    };
    virtual std::vector<std::vector<Row>> runAll(const std::vector<Call>& calls) {
        std::vector<std::vector<Row>> out;
        for (const Call& c : calls) out.push_back(run(c.name, c.params));
        return out;
    }
    // How many times a connection was made: a new one needs its statements again.
    virtual std::uint64_t connections() const = 0;
    // The column type of the run ids: SQLite's rowid, PostgreSQL's sequence.
    virtual std::string idColumn() const = 0;
    // Takes the lock that keeps two servers from migrating at once (inside a transaction).
    virtual std::string migrationLock() const = 0;
    virtual std::string beginWrite() const = 0;
};

// "sqlite:FILE" or "postgresql://..." (also "postgres://..."); throws
// std::invalid_argument for anything else.
std::unique_ptr<Database> openDatabase(const std::string& url);
std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& url);
