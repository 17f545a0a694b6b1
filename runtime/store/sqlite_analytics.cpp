/*
 * Keeps analytics events in a SQLite file until they are removed, holding no more than a set
 * number. open() checks the tables, prepares the statements that are reused for each event, and
 * cuts an overlong queue. queue() then writes an event, its parameters and any trimming in one
 * transaction, and tells the listener only after the commit. An object without a connection stores
 * nothing and only passes events to the listener. Reading and removing are free functions on a
 * bare connection, which the class calls with its own.
 */
#include "runtime/store/sqlite_analytics.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <system_error>

#include "runtime/host/log_text.h"

namespace cb::runtime {
namespace fs = std::filesystem;
using sqlite::Inspection;

namespace {

// AUTOINCREMENT means an id is never used again after its row is deleted, and the cap is worked
// out from ids. No foreign key ties the two event tables together, so whoever deletes events must
// delete their parameters too.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time REAL NOT NULL,"
    " name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS event_params ("
    " event_id INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'double', 'bool', 'string')),"
    " value,"  // NULL only for a double that is not a number
    " PRIMARY KEY (event_id, name)"
    ") WITHOUT ROWID;"
    // What an uploader reports beside the events: the install id and the count of events the
    // cap dropped unsent.
    "CREATE TABLE IF NOT EXISTS queue_info ("
    " key TEXT PRIMARY KEY,"
    " value NOT NULL"
    ") WITHOUT ROWID";

// A random version 4 UUID from the system's entropy (never the game's random numbers).
std::string random_install_id() {
    std::random_device entropy;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Each 32-bit word fills four bytes, lowest byte first, so four words make the sixteen.
        const std::uint32_t word = entropy();
        for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 the variant,
    // binary 10: 0xab turns into 0x4b, and 0xff into 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

// The columns a table must have. A key position of 0 means the column is not part of the primary
// key; 1 and 2 give its place in it.
struct Shape {
    std::string_view table;
    std::vector<std::pair<std::string_view, int>> columns;  // name, primary key position
};

// Compares names and key positions, not column order or declared types. Equal counts together with
// every wanted column being found also rule out extra columns.
Inspection check_shape(sqlite3* db) {
    const Shape shapes[] = {
        {"events", {{"id", 1}, {"time", 0}, {"name", 0}}},
        {"event_params", {{"event_id", 1}, {"name", 2}, {"type", 0}, {"value", 0}}},
    };
    for (const Shape& shape : shapes) {
        sqlite::Failure failure;
        const auto columns = sqlite::table_columns(db, shape.table, failure);
        if (!columns) return sqlite::inspection_of(failure);
        if (columns->empty()) continue;  // created next
        bool ok = columns->size() == shape.columns.size();
        for (const auto& wanted : shape.columns) {
            ok = ok && std::any_of(columns->begin(), columns->end(), [&](const sqlite::ColumnInfo& c) {
                     return c.name == wanted.first && c.primary_key_position == wanted.second;
                 });
        }
        if (!ok)
            return {Inspection::Verdict::damaged, "the " + std::string(shape.table) + " table has the wrong columns"};
    }
    return {};
}

// The cases follow the order of the variant's alternatives, so reordering AnalyticsValue would
// mislabel values. The words must stay the same as those in the schema's CHECK and in
// read_value().
std::string_view type_name(const AnalyticsValue& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "double";
        case 2:
            return "bool";
        default:
            return "string";
    }
}

void bind_value(sqlite3_stmt* stmt, int index, const AnalyticsValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        // NaN is stored as NULL, and the type column still says double, so read_value() can turn
        // it back into NaN.
        if (std::isnan(*d))
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* b = std::get_if<bool>(&v)) {
        sqlite3_bind_int(stmt, index, *b ? 1 : 0);
    } else {
        sqlite::bind_text(stmt, index, std::get<std::string>(v));
    }
}

// Reads a stored parameter into `out`; false for a type this queue never writes.
bool read_value(sqlite3_stmt* row, int type_column, int value_column, AnalyticsValue& out) {
    const std::string type = sqlite::column_text(row, type_column);
    if (type == "int") {
        out.emplace<std::int64_t>(sqlite3_column_int64(row, value_column));
    } else if (type == "double") {
        out.emplace<double>(sqlite3_column_type(row, value_column) == SQLITE_NULL
                                ? std::numeric_limits<double>::quiet_NaN()
                                : sqlite3_column_double(row, value_column));
    } else if (type == "bool") {
        out.emplace<bool>(sqlite3_column_int64(row, value_column) != 0);
    } else if (type == "string") {
        out.emplace<std::string>(sqlite::column_text(row, value_column));
    } else {
        // `out` is left as it was; read_queued_events() then skips this parameter but keeps the
        // event.
        return false;
    }
    return true;
}

}  // namespace

// An empty result can mean a missing key or a failed query; the two are not told apart.
std::string queue_info_text(sqlite3* db, const char* key) {
    sqlite::Failure failure;
    sqlite::Statement row = sqlite::prepare(db, "SELECT value FROM queue_info WHERE key = ?1", failure);
    if (!row) return {};
    sqlite::bind_text(row.get(), 1, key);
    return sqlite3_step(row.get()) == SQLITE_ROW ? sqlite::column_text(row.get(), 0) : std::string{};
}

// The limit sits in the inner query so that it counts events and not joined rows: with a limit of
// 2 and three parameters an event, six rows come back for two whole events. Sorting by event id
// keeps the rows of one event together, which the grouping below relies on.
std::vector<AnalyticsEvent> read_queued_events(sqlite3* db, std::int64_t limit, sqlite::Failure& failure, bool& ok) {
    std::vector<AnalyticsEvent> out;
    // The oldest `limit` events, then their parameters.
    sqlite::Statement rows = sqlite::prepare(db,
                                             "SELECT e.id, e.time, e.name, p.name, p.type, p.value FROM"
                                             " (SELECT id, time, name FROM events ORDER BY id LIMIT ?1) e"
                                             " LEFT JOIN event_params p ON p.event_id = e.id ORDER BY e.id, p.name",
                                             failure);
    int rc = SQLITE_DONE;
    if (rows) {
        sqlite3_bind_int64(rows.get(), 1, limit);
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = rows.get();
            const std::int64_t id = sqlite3_column_int64(row, 0);
            // A new id starts a new event; further rows with that id only add parameters. Rows
            // with ids 7, 7, 8 give two events, the first with two parameters.
            if (out.empty() || out.back().id != id)
                out.push_back({id, sqlite3_column_double(row, 1), sqlite::column_text(row, 2), {}});
            if (sqlite3_column_type(row, 3) == SQLITE_NULL) continue;  // an event without parameters
            AnalyticsValue value;
            if (read_value(row, 4, 5, value)) out.back().params.emplace(sqlite::column_text(row, 3), std::move(value));
        }
        // The loop also ends on an error, so anything but SQLITE_DONE means the read was cut
        // short.
        if (rc != SQLITE_DONE) failure = sqlite::last_failure(db, rc);
    }
    ok = rows && rc == SQLITE_DONE;
    // All or nothing: a partial list is not handed out, since its last event could lack
    // parameters.
    if (!ok) out.clear();
    return out;
}

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const fs::path& data_dir, Clock clock, Log& log) {
    return open(data_dir, std::move(clock), log, Options{});
}

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const fs::path& data_dir, Clock clock, Log& log,
                                                       const Options& options) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) {
        log.error("analytics queue: could not create the data directory " + data_dir.string() + ": " + ec.message());
        return nullptr;
    }
    const fs::path file = data_dir / "analytics.db";
    sqlite::FileOptions file_options;
    file_options.what = "analytics queue";
    file_options.synchronous = "NORMAL";
    file_options.busy_timeout = options.busy_timeout;
    file_options.schema = kSchema;
    file_options.check = check_shape;
    sqlite::Connection db = sqlite::open_store_file(file, file_options, log);
    if (!db) return nullptr;

    // With a cap of 0, queue() would delete the very event it had just inserted, so the cap is at
    // least 1.
    const std::int64_t max_events = std::max<std::int64_t>(1, options.max_events);
    std::unique_ptr<SqliteAnalytics> queue(new SqliteAnalytics(file, std::move(clock), log, std::move(db), max_events));
    sqlite3* raw = queue->db_.get();
    sqlite::Failure failure;
    // Each statement is prepared only if the one before it succeeded. That keeps the first error
    // in `failure`, and a set count_dropped_ proves that all five are ready.
    queue->insert_event_ = sqlite::prepare(raw, "INSERT INTO events (time, name) VALUES (?1, ?2)", failure);
    if (queue->insert_event_)
        queue->insert_param_ = sqlite::prepare(
            raw, "INSERT INTO event_params (event_id, name, type, value) VALUES (?1, ?2, ?3, ?4)", failure);
    if (queue->insert_param_)
        queue->drop_params_ = sqlite::prepare(raw, "DELETE FROM event_params WHERE event_id <= ?1", failure);
    if (queue->drop_params_) queue->drop_events_ = sqlite::prepare(raw, "DELETE FROM events WHERE id <= ?1", failure);
    if (queue->drop_events_)
        queue->count_dropped_ =
            sqlite::prepare(raw, "UPDATE queue_info SET value = value + ?1 WHERE key = 'dropped'", failure);
    // The install id is made once, with the file.
    if (queue->count_dropped_) {
        // OR IGNORE keeps rows that are already there, so on a later start the fresh id is thrown
        // away and the dropped count is not set back to 0.
        sqlite::Statement info = sqlite::prepare(
            raw, "INSERT OR IGNORE INTO queue_info (key, value) VALUES ('install_id', ?1), ('dropped', 0)", failure);
        const std::string id = random_install_id();
        if (info) sqlite::bind_text(info.get(), 1, id);
        if (!info || sqlite3_step(info.get()) != SQLITE_DONE) {
            if (info) failure = sqlite::last_failure(raw, sqlite3_errcode(raw));
            // Clearing the last statement of the chain sends this failure through the same exit as
            // a failed prepare.
            queue->count_dropped_.reset();
        }
    }
    if (!queue->count_dropped_) {
        log.error("analytics queue " + file.string() + " could not be set up: " + failure.message);
        return nullptr;
    }

    // A queue left longer than the cap (by an older version of the game) is cut to it once.
    // Ids rise by one an event and only the oldest are ever removed, so the span of ids is
    // the count, read from the two ends of the index without visiting the rows between.
    sqlite::Statement span = sqlite::prepare(raw, "SELECT min(id), max(id) FROM events", failure);
    // min() over an empty table still returns one row, holding NULL, so the type has to be checked
    // as well.
    if (span && sqlite3_step(span.get()) == SQLITE_ROW && sqlite3_column_type(span.get(), 0) != SQLITE_NULL) {
        const std::int64_t oldest = sqlite3_column_int64(span.get(), 0);
        const std::int64_t newest = sqlite3_column_int64(span.get(), 1);
        // Ends the read first, because VACUUM fails while another statement on the connection is
        // still running.
        span.reset();
        // With a cap of 100 and ids 5 to 150 the span is 146, so everything through id 50 goes and
        // 51 to 150 stay. If the cut fails it is logged and the queue is still returned.
        if (newest - oldest + 1 > max_events) {
            // The freed pages are given back too, so later starts check a small file.
            if (queue->drop_through(newest - max_events, failure) && sqlite::exec(raw, "VACUUM", failure))
                log.info("analytics queue " + file.string() + ": kept the newest " + std::to_string(max_events) +
                         " events and dropped the older ones");
            else
                log.error("analytics queue " + file.string() +
                          ": could not drop the oldest events or shrink the file: " + failure.message);
        }
    }
    return queue;
}

// The empty connection is what marks this mode: queue() sees it and stores nothing. The path is
// only kept, not opened.
std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open_unqueued(const fs::path& data_dir, Clock clock, Log& log) {
    return std::unique_ptr<SqliteAnalytics>(
        new SqliteAnalytics(data_dir / "analytics.db", std::move(clock), log, {}, Options{}.max_events));
}

SqliteAnalytics::SqliteAnalytics(fs::path file, Clock clock, Log& log, sqlite::Connection db, std::int64_t max_events)
    : file_(std::move(file)), clock_(std::move(clock)), log_(log), db_(std::move(db)), max_events_(max_events) {}

// Deletes the events up to and including `last_id` and adds their number to the stored dropped
// count. The order matters: the count is bound last, from what the events statement deleted. With
// a cap of 100, queueing id 101 drops through id 1. If that event had been removed earlier, the
// delete finds nothing and the count grows by 0.
bool SqliteAnalytics::drop_through(std::int64_t last_id, sqlite::Failure& failure) {
    std::int64_t dropped = 0;
    for (sqlite3_stmt* stmt : {drop_params_.get(), drop_events_.get(), count_dropped_.get()}) {
        if (stmt == count_dropped_.get())
            sqlite3_bind_int64(stmt, 1, dropped);
        else
            sqlite3_bind_int64(stmt, 1, last_id);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) failure = sqlite::last_failure(db_.get(), rc);
        // sqlite3_changes() tells of the latest finished change, so it must be read before the
        // update of the count runs.
        if (stmt == drop_events_.get()) dropped = sqlite3_changes(db_.get());
        // Reset even after a failure, since a statement that has been stepped takes no new
        // bindings until then. The error was read beforehand.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

SqliteAnalytics::~SqliteAnalytics() {
    // Statements go before the connection they belong to.
    count_dropped_.reset();
    drop_events_.reset();
    drop_params_.reset();
    insert_param_.reset();
    insert_event_.reset();
}

// These two discard whether the event was stored; try_custom_event() returns it.
void SqliteAnalytics::custom_event(std::string_view name) { (void)queue(name, {}); }
void SqliteAnalytics::custom_event(std::string_view name, const AnalyticsParams& params) { (void)queue(name, params); }
bool SqliteAnalytics::try_custom_event(std::string_view name, const AnalyticsParams& params) {
    return queue(name, params);
}

// Returns true only once the event is committed. On failure the transaction is undone, the error
// is logged, and the listener hears nothing.
bool SqliteAnalytics::queue(std::string_view name, const AnalyticsParams& params) {
    AnalyticsEvent event;
    event.time = clock_ ? clock_() : 0.0;
    event.name = std::string(name);
    event.params = params;
    if (!db_) {
        // Without a file the ids come from a counter in memory. The listener still gets the event,
        // but the result is false because nothing was stored.
        event.id = ++unqueued_;
        if (listener_) listener_(event);
        return false;
    }

    sqlite3* db = db_.get();
    sqlite::Failure failure;
    const auto step = [&](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) failure = sqlite::last_failure(db, rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };

    // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here and
    // not halfway through the event.
    bool ok = sqlite::exec(db, "BEGIN IMMEDIATE", failure);
    if (ok) {
        sqlite3_bind_double(insert_event_.get(), 1, event.time);
        sqlite::bind_text(insert_event_.get(), 2, name);
        ok = step(insert_event_.get());
        // The parameters need this id as their key. After a failed insert it is stale, but `ok`
        // then keeps it from being used.
        event.id = sqlite3_last_insert_rowid(db);
        for (auto it = params.begin(); ok && it != params.end(); ++it) {
            sqlite3_stmt* stmt = insert_param_.get();
            sqlite3_bind_int64(stmt, 1, event.id);
            sqlite::bind_text(stmt, 2, it->first);
            sqlite::bind_text(stmt, 3, type_name(it->second));
            bind_value(stmt, 4, it->second);
            ok = step(stmt);
        }
        // The oldest event beyond the cap goes in the same transaction.
        if (ok && event.id > max_events_) ok = drop_through(event.id - max_events_, failure);
        if (ok) ok = sqlite::exec(db, "COMMIT", failure);
        // Some errors make SQLite roll back by itself; autocommit is then on again and a ROLLBACK
        // would fail. The separate Failure keeps the first error for the log.
        if (!ok && sqlite3_get_autocommit(db) == 0) {
            sqlite::Failure ignored;
            sqlite::exec(db, "ROLLBACK", ignored);
        }
    }
    if (!ok) {
        log_.error("analytics queue " + file_.string() + ": could not queue the event " + quote_for_log(name) + ": " +
                   failure.message);
        return false;
    }
    ++queued_count_;
    if (listener_) listener_(event);
    return true;
}

std::vector<AnalyticsEvent> SqliteAnalytics::events() const {
    // An empty list can also mean that there is no file or that the read failed; only a failed
    // read is logged.
    if (!db_) return {};
    sqlite::Failure failure;
    bool ok = false;
    auto out = read_queued_events(db_.get(), std::numeric_limits<std::int64_t>::max(), failure, ok);
    if (!ok) log_.error("analytics queue " + file_.string() + ": could not read the events: " + failure.message);
    return out;
}

std::string SqliteAnalytics::install_id() const { return db_ ? queue_info_text(db_.get(), "install_id") : ""; }

std::int64_t SqliteAnalytics::dropped() const {
    const std::string n = db_ ? queue_info_text(db_.get(), "dropped") : "";
    // std::stoll throws on an empty string, which is what a missing file or a failed query gives,
    // so that case counts as 0.
    return n.empty() ? 0 : std::stoll(n);
}

// Both ends of the range are included, and a range without events still succeeds. Parameters and
// events go in one transaction, so neither is left without the other. Unlike drop_through(), this
// leaves the dropped count alone, as these events were not lost to the cap.
bool remove_queued_events(sqlite3* db, std::int64_t first_id, std::int64_t last_id, sqlite::Failure& failure) {
    sqlite::Statement params =
        sqlite::prepare(db, "DELETE FROM event_params WHERE event_id BETWEEN ?1 AND ?2", failure);
    sqlite::Statement events =
        params ? sqlite::prepare(db, "DELETE FROM events WHERE id BETWEEN ?1 AND ?2", failure) : sqlite::Statement{};
    // `events` is empty if either prepare failed, so this one test covers both.
    bool ok = events && sqlite::exec(db, "BEGIN IMMEDIATE", failure);
    if (ok) {
        for (sqlite3_stmt* stmt : {params.get(), events.get()}) {
            sqlite3_bind_int64(stmt, 1, first_id);
            sqlite3_bind_int64(stmt, 2, last_id);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) {
                failure = sqlite::last_failure(db, rc);
                ok = false;
                break;
            }
        }
        if (ok) ok = sqlite::exec(db, "COMMIT", failure);
        if (!ok && sqlite3_get_autocommit(db) == 0) {
            sqlite::Failure ignored;
            sqlite::exec(db, "ROLLBACK", ignored);
        }
    }
    return ok;
}

bool SqliteAnalytics::remove_through(std::int64_t last_id) {
    if (!db_) return false;
    sqlite::Failure failure;
    // The lowest possible id as the start makes the range cover everything up to `last_id`.
    if (!remove_queued_events(db_.get(), std::numeric_limits<std::int64_t>::min(), last_id, failure)) {
        log_.error("analytics queue " + file_.string() + ": could not remove sent events: " + failure.message);
        return false;
    }
    return true;
}

}  // namespace cb::runtime
