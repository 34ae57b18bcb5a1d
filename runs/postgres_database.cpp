/*
 * Runs the archive's statements on PostgreSQL through one libpq connection. Callers connect first,
 * then prepare statements by name and run them singly or as a pipeline; parameters go out and
 * values come back as text. Results pass through check, which throws on failure. When it finds the
 * connection gone it also drops it, so connect has to come before the next statement.
 */
#include <libpq-fe.h>

#include <map>

#include "database.h"

namespace {

class Postgres : public Database {
public:
    explicit Postgres(std::string url) : url_(std::move(url)) {}
    ~Postgres() override {
        if (conn_) PQfinish(conn_);
    }

    const char* kind() const override { return "postgresql"; }

    // Cheap to call while the connection is good. A new session knows none of the statements
    // prepared in the last one, and the growing connections() count is how a caller can tell that
    // they must be prepared again.
    void connect() override {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
        if (conn_) PQfinish(conn_);
        conn_ = PQconnectdb(url_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish frees it.
            const std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw Unavailable("cannot connect to PostgreSQL: " + why);
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "relation already exists, skipping"
        ++connections_;
    }

    void execute(const std::string& sql) override {
        check(PQexec(conn_, sql.c_str()), sql.substr(0, 60));
    }

    void prepare(const std::string& name, const std::string& sql) override {
        // No parameter types are given: the server infers each from its place in the statement.
        check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), "prepare " + name);
    }

    std::vector<Row> run(const std::string& name, const std::vector<Param>& params) override {
        const Values values(params);
        PGresult* result =
            PQexecPrepared(conn_, name.c_str(), int(values.pointers.size()), values.pointers.data(), nullptr, nullptr, 0);
        // The result is kept on success because rowsOf still reads it, and clears it afterwards.
        check(result, name, false);
        return rowsOf(result);
    }

    // Pipeline mode: every statement sent, then one sync, then the answers.
    std::vector<std::vector<Row>> runAll(const std::vector<Call>& calls) override {
        // Without pipeline mode the base class's runAll does the work.
        if (PQenterPipelineMode(conn_) != 1) return Database::runAll(calls);
        bool sent = true;
        for (const Call& c : calls) {
            const Values values(c.params);
            // After one failed send nothing more is sent. `values` may go at the end of each turn,
            // as libpq has by then put the parameters in its own buffer.
            sent = sent && PQsendQueryPrepared(conn_, c.name.c_str(), int(values.pointers.size()),
                                               values.pointers.data(), nullptr, nullptr, 0) == 1;
        }
        sent = sent && PQpipelineSync(conn_) == 1;
        std::vector<std::vector<Row>> out;
        PGresult* failed = nullptr;
        std::string failedName;
        for (const Call& c : calls) {
            PGresult* result = sent ? PQgetResult(conn_) : nullptr;
            if (!result) break;
            const ExecStatusType status = PQresultStatus(result);
            if (!failed && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
                out.push_back(rowsOf(result));
            } else if (!failed && status != PGRES_PIPELINE_ABORTED) {
                // Only the first failure is kept, since the server answers the statements after it
                // as aborted. It is not thrown yet: the remaining answers must be read first, or
                // the connection would stay in pipeline mode.
                failed = result, failedName = c.name;
            } else {
                PQclear(result);
            }
            // Each statement's results end with a null.
            while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        }
        // The sync's own result, then out of pipeline mode.
        while (PGresult* result = PQgetResult(conn_)) {
            const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
            PQclear(result);
            if (sync) break;
        }
        // Comes after the reading, because libpq refuses to leave pipeline mode while results are
        // pending, and before the checks, which may throw.
        PQexitPipelineMode(conn_);
        if (failed) check(failed, failedName);
        // A null result counts as a lost connection in check, so a pipeline that was cut short
        // drops the connection and throws Unavailable.
        if (!sent || out.size() != calls.size()) check(nullptr, "a pipeline of " + std::to_string(calls.size()));
        return out;
    }

    std::uint64_t connections() const override { return connections_; }
    std::string idColumn() const override { return "BIGSERIAL PRIMARY KEY"; }
    // The lock lasts until the transaction ends, by commit or rollback, so it has to be taken
    // inside one. Another session asking for the same number waits.
    std::string migrationLock() const override { return "SELECT pg_advisory_xact_lock(3030)"; }
    std::string beginWrite() const override { return "BEGIN"; }

private:
    // The parameters as text, and pointers to them, as libpq takes them.
    struct Values {
        std::vector<std::string> text;
        std::vector<const char*> pointers;
        explicit Values(const std::vector<Param>& params) {
            for (const Param& p : params)
                text.push_back(std::holds_alternative<std::int64_t>(p) ? std::to_string(std::get<std::int64_t>(p))
                                                                        : std::get<std::string>(p));
            // A second loop, because growing `text` moves its strings and would leave earlier
            // pointers dangling.
            for (const std::string& t : text) pointers.push_back(t.c_str());
        }
    };

    // Takes over the result and clears it. An SQL null becomes nullopt, which keeps it apart from
    // an empty string.
    static std::vector<Row> rowsOf(PGresult* result) {
        std::vector<Row> rows;
        for (int r = 0; r < PQntuples(result); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result); ++c)
                if (PQgetisnull(result, r, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::string(PQgetvalue(result, r, c), std::size_t(PQgetlength(result, r, c))));
            rows.push_back(std::move(row));
        }
        PQclear(result);
        return rows;
    }

    // Throws on a failed result: Unavailable when the connection is gone, so
    // that the next call connects again.
    void check(PGresult* result, const std::string& what, bool clear = true) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (clear) PQclear(result);
            return;
        }
        const std::string why = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        PQclear(result);
        // Class 08 is a connection failure, 57P0x the server shutting down.
        const bool gone = PQstatus(conn_) != CONNECTION_OK || !state || std::string(state).rfind("08", 0) == 0 ||
                          std::string(state).rfind("57P0", 0) == 0;
        if (gone) {
            PQfinish(conn_);
            // The null keeps the destructor from finishing the connection twice and makes connect
            // open a new one.
            conn_ = nullptr;
            throw Unavailable("PostgreSQL: " + why);
        }
        throw std::runtime_error("PostgreSQL: " + what + ": " + why);
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    std::uint64_t connections_ = 0;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url) { return std::make_unique<Postgres>(url); }
