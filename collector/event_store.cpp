/*
 * Writes batches to PostgreSQL through a pool of libpq connections shared by threads. store and
 * reachable borrow a connection, use it outside the lock and give it back; mutex_ guards only the
 * idle list and the count lent out. A connection is opened on demand and has the schema applied
 * before its first use, and one that libpq reports broken is closed instead of pooled.
 */
#include "collector/event_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "collector/migrations.h"

namespace citybus::collector {

namespace {

// Any number distinguishes this program's lock from others' in the same database.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7419238001)";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A failure that says the server is gone or refusing work (connection, shutdown, resources)
// rather than that this statement is wrong.
bool is_unavailable(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) != CONNECTION_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) return true;  // no answer from the server at all
    const std::string s(state);
    // Classes 08, 53 and 57 are connection, resource and operator trouble; 40001 and 40P01 are a
    // serialization failure and a deadlock, where the same batch can succeed when sent again.
    return s.starts_with("08") || s.starts_with("53") || s.starts_with("57") || s == "40001" || s == "40P01";
}

std::string trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

struct EventStore::Connection {
    PGconn* conn = nullptr;
    ~Connection() {
        if (conn) PQfinish(conn);
    }
};

// Every new connection runs the whole list again, so each script must be harmless on a schema that
// already has it.
const std::vector<std::string>& schema_migrations() {
    static const std::vector<std::string> migrations{kMigration001Events};
    return migrations;
}

std::string describe_database(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (!options) {
        // The parser's message is freed unread, as it can quote parts of the string, which may
        // hold a password.
        PQfreemem(error);
        return "(an unreadable database address)";
    }
    std::string db, host;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // Options absent from the string have a null value. From "host=db1 dbname=bus password=x"
        // only the first two are copied, giving "bus" on db1.
        if (!o->val) continue;
        if (std::string(o->keyword) == "dbname") db = o->val;
        if (std::string(o->keyword) == "host") host = o->val;
    }
    PQconninfoFree(options);
    return "\"" + (db.empty() ? std::string("(default)") : db) + "\" on " + (host.empty() ? "the local socket" : host);
}

// The description is built from url_, not from the moved-from parameter, which relies on url_
// being declared first. Zero connections become one, or borrow would wait forever.
EventStore::EventStore(std::string url, std::size_t connections)
    : url_(std::move(url)), description_(describe_database(url_)), capacity_(connections ? connections : 1) {}

EventStore::~EventStore() = default;

std::unique_ptr<EventStore::Connection> EventStore::borrow(std::string& error) {
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || out_ < capacity_; });
        // The slot is claimed under the lock, so the slow connect below can run without it and
        // still count towards capacity_. An idle connection found broken is closed and replaced
        // within the same slot.
        ++out_;
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            if (PQstatus(c->conn) == CONNECTION_OK) return c;
        }
    }
    auto c = std::make_unique<Connection>();
    c->conn = PQconnectdb(url_.c_str());
    if (PQstatus(c->conn) != CONNECTION_OK) {
        error = trimmed(PQerrorMessage(c->conn));
        // Returns only the slot claimed above; without this each failed connect would shrink the
        // pool until borrow blocked for good.
        give_back(nullptr);
        return nullptr;
    }
    // The schema's "already exists, skipping" notices are no news.
    PQsetNoticeProcessor(
        c->conn, [](void*, const char*) {}, nullptr);
    // Each migration runs in one transaction with the lock held, so two collectors starting
    // together apply it once between them.
    for (const std::string& sql : schema_migrations()) {
        Result begin(PQexec(c->conn, "BEGIN"));
        Result lock(PQexec(c->conn, kMigrationLock));
        Result apply(PQexec(c->conn, sql.c_str()));
        const bool ok = PQresultStatus(apply.get()) == PGRES_COMMAND_OK;
        // The message must be read before ROLLBACK, since PQerrorMessage describes the latest
        // command.
        if (!ok) error = "the schema could not be applied: " + trimmed(PQerrorMessage(c->conn));
        Result end(PQexec(c->conn, ok ? "COMMIT" : "ROLLBACK"));
        if (!ok || PQresultStatus(end.get()) != PGRES_COMMAND_OK) {
            if (ok) error = trimmed(PQerrorMessage(c->conn));
            give_back(nullptr);
            return nullptr;
        }
    }
    return c;
}

void EventStore::give_back(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        --out_;
        if (connection && PQstatus(connection->conn) == CONNECTION_OK) idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}

bool EventStore::reachable() {
    std::string error;
    auto c = borrow(error);
    if (!c) return false;
    Result r(PQexec(c->conn, "SELECT 1"));
    const bool ok = PQresultStatus(r.get()) == PGRES_TUPLES_OK;
    give_back(std::move(c));
    return ok;
}

StoreResult EventStore::store(const Batch& batch) {
    StoreResult out;
    auto c = borrow(out.error);
    if (!c) {
        out.outcome = StoreResult::Outcome::unavailable;
        return out;
    }
    // The events travel as one JSON parameter and are unpacked by the server: no input is ever
    // part of the statement's text.
    nlohmann::json rows = nlohmann::json::array();
    for (const BatchEvent& e : batch.events)
        rows.push_back({{"seq", e.seq},
                        {"name", e.name},
                        {"game_time", e.time},
                        {"params", nlohmann::json::parse(e.params_json)}});
    const std::string rows_text = rows.dump();
    const std::string dropped = std::to_string(batch.dropped);

    PGconn* conn = c->conn;
    // Order matters: the outcome and message are taken before ROLLBACK replaces them, and the
    // connection goes back to the pool only after its transaction has ended.
    const auto fail = [&](const PGresult* r) {
        out.outcome = is_unavailable(conn, r) ? StoreResult::Outcome::unavailable : StoreResult::Outcome::failed;
        out.error = trimmed(PQerrorMessage(conn));
        Result rollback(PQexec(conn, "ROLLBACK"));
        give_back(std::move(c));
        return out;
    };
    Result begin(PQexec(conn, "BEGIN"));
    if (PQresultStatus(begin.get()) != PGRES_COMMAND_OK) return fail(begin.get());
    {
        // dropped is kept as the highest total reported, so a late or repeated batch cannot lower
        // it: 7 on record and 5 in the batch stays 7. The upsert also locks the install's row
        // until the transaction ends, so batches of one install go in one after another.
        const char* values[] = {batch.install.c_str(), dropped.c_str()};
        Result r(PQexecParams(conn,
                              "INSERT INTO installs (install_id, dropped) VALUES ($1::uuid, $2::bigint)"
                              " ON CONFLICT (install_id) DO UPDATE"
                              " SET dropped = GREATEST(installs.dropped, EXCLUDED.dropped), last_seen = now()",
                              2, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return fail(r.get());
    }
    {
        const char* values[] = {batch.install.c_str(), rows_text.c_str()};
        Result r(PQexecParams(conn,
                              "INSERT INTO events (install_id, seq, name, game_time, params)"
                              " SELECT $1::uuid, e.seq, e.name, e.game_time, COALESCE(e.params, '{}'::jsonb)"
                              " FROM jsonb_to_recordset($2::jsonb)"
                              "   AS e(seq bigint, name text, game_time double precision, params jsonb)"
                              " ORDER BY e.seq"
                              " ON CONFLICT (install_id, seq) DO NOTHING",
                              2, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return fail(r.get());
        // The command count covers inserted rows only: 10 events of which 3 are on record give 7
        // here and 3 duplicates below. A sequence repeated within the batch also counts as a
        // duplicate.
        out.stored = std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
    }
    // If the connection is lost during COMMIT the batch may or may not be on record; sending it
    // again is harmless because known sequences are skipped.
    Result commit(PQexec(conn, "COMMIT"));
    if (PQresultStatus(commit.get()) != PGRES_COMMAND_OK) return fail(commit.get());
    out.duplicates = static_cast<std::int64_t>(batch.events.size()) - out.stored;
    out.outcome = StoreResult::Outcome::stored;
    give_back(std::move(c));
    return out;
}

}  // namespace citybus::collector
