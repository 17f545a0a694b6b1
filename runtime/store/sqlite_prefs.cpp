/*
 * Keeps preferences, each a 32-bit integer or a text, in a SQLite table with a full copy in
 * memory. Opening the store fills the copy while it checks the rows, and lookups are answered from
 * the copy alone. A change runs inside a transaction first and reaches the copy only after the
 * commit, so the two agree. A store opened unsaved has no connection: it starts from whatever
 * could be read, and its changes live in memory only.
 */
#include "runtime/store/sqlite_prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <random>
#include <system_error>

#include "runtime/host/log_text.h"
#include "runtime/store/wal_owner.h"

namespace cb::runtime {
namespace fs = std::filesystem;
using sqlite::Inspection;

namespace {

// The CHECK states the same rules that load_rows tests, so change both together: a row allowed
// here but refused there would get the whole file moved aside at the next open. The value column
// has no declared type on purpose of storage: SQLite then converts nothing, and the text '12'
// stays a text.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value NOT NULL,"
    " CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (type = 'string' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

// Type and value are replaced in one statement, so a key that turns from an int into a string
// still satisfies the table's CHECK.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

Inspection damaged(std::string reason) { return {Inspection::Verdict::damaged, std::move(reason)}; }

// Checks the prefs table's shape and reads its rows into `out`.
template <class Table>
Inspection load_rows(sqlite3* db, Table& out) {
    // The check can run twice in one open, on a damaged file and then on the fresh one, so rows
    // left from the first run must go.
    out.clear();
    sqlite::Failure failure;
    const auto columns = sqlite::table_columns(db, "prefs", failure);
    // The failure's code decides the file's fate: a malformed file is damaged and gets moved
    // aside, while a locked one is only failed and stays where it is.
    if (!columns) return sqlite::inspection_of(failure);
    if (columns->empty()) return {};  // a new file: the table is created next

    const auto has = [&](std::string_view name, int pk) {
        return std::any_of(columns->begin(), columns->end(),
                           [&](const sqlite::ColumnInfo& c) { return c.name == name && c.primary_key_position == pk; });
    };
    // The match is exact: a fourth column, or a primary key other than key alone, counts as
    // damage.
    if (columns->size() != 3 || !has("key", 1) || !has("type", 0) || !has("value", 0))
        return damaged("the prefs table does not have the columns key (primary key), type and value");

    sqlite::Statement rows = sqlite::prepare(db, "SELECT key, type, value FROM prefs", failure);
    if (!rows) return sqlite::inspection_of(failure);
    int rc = 0;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        std::string key = sqlite::column_text(row, 0);
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return damaged("a key that is not text");
        const std::string type = sqlite::column_text(row, 1);
        // The stored type is read before the value is fetched, since fetching it as another type
        // may convert it.
        const int value_type = sqlite3_column_type(row, 2);
        if (type == "int" && value_type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return damaged("the value of " + quote_for_log(key) + " is outside the 32-bit range");
            out.insert_or_assign(std::move(key), PrefValue{static_cast<std::int32_t>(v)});
        } else if (type == "string" && value_type == SQLITE_TEXT) {
            out.insert_or_assign(std::move(key), PrefValue{sqlite::column_text(row, 2)});
        } else {
            return damaged("the entry " + quote_for_log(key) + " has type " + quote_for_log(type) +
                           " and a value that does not match");
        }
    }
    // A loop that ended on an error has read only some of the rows, and such a table must not pass
    // as usable.
    if (rc != SQLITE_DONE) return sqlite::inspection_of(sqlite::last_failure(db, rc));
    return {};
}

// `path` as the path of a file: URI, every byte a URI gives a meaning to escaped.
std::string uri_path(const fs::path& path) {
    // A space (0x20) becomes %20 and a question mark (0x3F) becomes %3F, which keeps a folder name
    // from starting the URI's query part. The bytes are taken as unsigned because isalnum and the
    // index into kHex need values that are not negative.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4U];
            out += kHex[c & 15U];
        }
    }
    return out;
}

}  // namespace

// These names are stored in the type column, so they must match the schema's CHECK and load_rows.
// They are views of literals, which lets write bind them without a copy.
std::string_view type_name(const PrefValue& value) {
    return std::holds_alternative<std::int32_t>(value) ? "int" : "string";
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const fs::path& data_dir, Log& log) {
    return open(data_dir, log, Options{});
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const fs::path& data_dir, Log& log, const Options& options) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) {
        log.error("preference store: could not create the data directory " + data_dir.string() + ": " + ec.message());
        return nullptr;
    }
    const fs::path file = data_dir / "prefs.db";

    Table values;
    sqlite::FileOptions file_options;
    file_options.what = "preference store";
    // With FULL in WAL mode the log is synced at each commit, so a saved preference also outlasts
    // a power cut.
    file_options.synchronous = "FULL";
    file_options.busy_timeout = options.busy_timeout;
    file_options.schema = kSchema;
    // The check fills values by reference while open_store_file runs, so values must stay in place
    // until that call has returned.
    file_options.check = [&values](sqlite3* db) { return load_rows(db, values); };

    // A log left beside the file by another database would be merged into it: it is moved
    // aside instead, and the file opens as it stands.
    if (sqlite::wal_owner(file) == sqlite::WalOwner::foreign) {
        std::string error;
        // This has to come before open_store_file, because SQLite takes in a log it finds beside
        // the database.
        const std::optional<fs::path> moved = sqlite::move_log_aside(file, error);
        if (!moved) {
            log.error("preference store " + file.string() + ": the write-ahead log beside it belongs to another " +
                      "database and " + error);
            return nullptr;
        }
        log.error("preference store " + file.string() + ": the write-ahead log beside it belongs to another " +
                  "database; moved it to " + moved->string() + " and left it out");
    }

    sqlite::Connection db = sqlite::open_store_file(file, file_options, log);
    if (!db) return nullptr;

    sqlite::Failure failure;
    // The table must exist before this can be prepared, which the schema run by open_store_file
    // ensures. If preparing fails, id stays empty and the error branch below reports the message.
    sqlite::Statement upsert = sqlite::prepare(db.get(), kUpsert, failure);
    sqlite::Statement id = upsert ? sqlite::prepare(db.get(), "PRAGMA application_id", failure) : sqlite::Statement{};
    bool ok = id && sqlite3_step(id.get()) == SQLITE_ROW;
    const std::int32_t file_id = ok ? sqlite3_column_int(id.get(), 0) : 0;
    // The statement stopped at its row, so finalizing it ends the read it still holds before the
    // id is written.
    id.reset();
    // The file's id, given once: its log's transactions are recognised by it.
    if (ok && file_id == 0) {
        std::random_device entropy;
        // Zero marks a file without an id, so a drawn zero is drawn again. The id is a signed
        // 32-bit number: a draw of 4294967295 is stored as -1.
        std::int32_t fresh = 0;
        while (fresh == 0) fresh = static_cast<std::int32_t>(entropy());
        ok = sqlite::exec(db.get(), ("PRAGMA application_id=" + std::to_string(fresh)).c_str(), failure);
    }
    if (!ok) {
        log.error("preference store " + file.string() + " could not be set up: " + failure.message);
        return nullptr;
    }
    // The count goes on from where the file's user version stands, so each transaction changes it.
    sqlite::Statement version = sqlite::prepare(db.get(), "PRAGMA user_version", failure);
    // With a stored version of 41 the next transaction writes 42. A version that cannot be read
    // counts as 0.
    const std::int64_t transactions =
        version && sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int64(version.get(), 0) : 0;
    version.reset();
    auto prefs =
        std::unique_ptr<SqlitePrefs>(new SqlitePrefs(file, log, std::move(db), std::move(upsert), std::move(values)));
    prefs->transactions_ = transactions;
    return prefs;
}

// A missing file gives an empty store without an error line. No connection is kept, and that is
// what makes write and reset work on memory alone.
std::unique_ptr<SqlitePrefs> SqlitePrefs::open_unsaved(const fs::path& data_dir, Log& log) {
    const fs::path file = data_dir / "prefs.db";
    Table values;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Read only; in a folder where no -shm can be made SQLite opens a WAL file only as
        // immutable, which leaves out what its log holds beyond the last checkpoint.
        sqlite3* raw = nullptr;
        int rc = SQLITE_CANTOPEN;
        for (const char* mode : {"?mode=ro", "?immutable=1"}) {
            const std::string uri = "file:" + uri_path(fs::absolute(file, ec)) + mode;
            rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            // SQLite can hand out a handle even when opening fails, so it is owned, and thus
            // closed, in either case.
            sqlite::Connection db(raw);
            raw = nullptr;
            // Opening may succeed before SQLite has read anything, so only loading the rows proves
            // that this mode works. After a failure, rows read so far are dropped and rc is set
            // back, or a successful open would hide the failed read.
            if (rc == SQLITE_OK && load_rows(db.get(), values).verdict == Inspection::Verdict::usable) break;
            values.clear();
            rc = SQLITE_CANTOPEN;
        }
        if (rc != SQLITE_OK)
            log.error("preference store " + file.string() + " cannot be read either; the game starts without it");
    }
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(file, log, {}, {}, std::move(values)));
    prefs->saves_ = false;
    return prefs;
}

SqlitePrefs::SqlitePrefs(fs::path file, Log& log, sqlite::Connection db, sqlite::Statement upsert, Table values)
    : file_(std::move(file)), log_(log), db_(std::move(db)), upsert_(std::move(upsert)), values_(std::move(values)) {}

SqlitePrefs::~SqlitePrefs() = default;

bool SqlitePrefs::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

// The pointer leads into the table in memory: a later write to the key changes what it points at,
// and reset leaves it dangling.
const PrefValue* SqlitePrefs::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Nothing is converted: a key holding the string "7" gives the fallback, just as a missing key
// does.
std::int32_t SqlitePrefs::get_int(std::string_view key, std::int32_t fallback) const {
    const PrefValue* v = find(key);
    const auto* i = v != nullptr ? std::get_if<std::int32_t>(v) : nullptr;
    return i != nullptr ? *i : fallback;
}

std::string SqlitePrefs::get_string(std::string_view key, std::string_view fallback) const {
    const PrefValue* v = find(key);
    const auto* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
    return s != nullptr ? *s : std::string(fallback);
}

void SqlitePrefs::set_int(std::string_view key, std::int32_t value) { (void)write(key, PrefValue{value}); }
void SqlitePrefs::set_string(std::string_view key, std::string_view value) {
    (void)write(key, PrefValue{std::string(value)});
}
// False has two meanings: without a file the value is still held in memory, while after a failed
// transaction the old value stays.
bool SqlitePrefs::try_set_int(std::string_view key, std::int32_t value) { return write(key, PrefValue{value}); }
bool SqlitePrefs::try_set_string(std::string_view key, std::string_view value) {
    return write(key, PrefValue{std::string(value)});
}

// Runs body between BEGIN and COMMIT and stops at the first step that fails. IMMEDIATE takes the
// write lock at the start, so waiting for another connection happens before body has done any
// work.
bool SqlitePrefs::transaction(const std::function<bool(sqlite::Failure&)>& body, sqlite::Failure& failure) {
    sqlite3* db = db_.get();
    bool ok = sqlite::exec(db, "BEGIN IMMEDIATE", failure) && body(failure);
    // Every transaction rewrites page 1 (the user version there counts them), so that each one
    // in the write-ahead log carries the file's id (see wal_owner.h).
    const std::string bump = "PRAGMA user_version=" + std::to_string(transactions_ % 2'000'000'000 + 1);
    // The number runs from 1 to 2000000000 and then starts at 1 again, which keeps it within the
    // signed 32-bit user version.
    ok = ok && sqlite::exec(db, bump.c_str(), failure) && sqlite::exec(db, "COMMIT", failure);
    // Autocommit is still on when BEGIN itself failed, and then there is nothing to roll back. The
    // rollback gets its own Failure so that the caller sees the first error.
    if (!ok && sqlite3_get_autocommit(db) == 0) {
        sqlite::Failure ignored;
        sqlite::exec(db, "ROLLBACK", ignored);
    }
    if (ok) ++transactions_;
    return ok;
}

// Saves one entry, then updates memory and tells the listener. Without a connection it only
// updates memory, and the listener is not called.
bool SqlitePrefs::write(std::string_view key, PrefValue value) {
    if (!db_) {
        // Nothing can be saved: the game plays on with the value in memory alone.
        values_.insert_or_assign(std::string(key), std::move(value));
        return false;
    }
    sqlite3_stmt* stmt = upsert_.get();
    sqlite::Failure failure;
    const bool committed = transaction(
        [&](sqlite::Failure& f) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            sqlite::bind_text(stmt, 1, key);
            sqlite::bind_text(stmt, 2, type_name(value));
            if (const auto* i = std::get_if<std::int32_t>(&value))
                sqlite3_bind_int(stmt, 3, *i);
            else
                sqlite::bind_text(stmt, 3, std::get<std::string>(value));
            const int rc = sqlite3_step(stmt);
            // The message is taken from the connection at once, before later calls on it can
            // replace it.
            if (rc != SQLITE_DONE) f = sqlite::last_failure(db_.get(), rc);
            sqlite3_reset(stmt);
            // The texts were bound without copying, so the statement must not keep pointers to the
            // caller's key and value.
            sqlite3_clear_bindings(stmt);
            return rc == SQLITE_DONE;
        },
        failure);
    if (!committed) {
        log_.error("preference store " + file_.string() + ": could not save " + quote_for_log(key) + ": " +
                   failure.message);
        saves_ = false;
        return false;
    }

    // The value is moved only now, after the commit, because the statement read its bytes from it.
    // The listener gets the key and value held in the table.
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    if (listener_) listener_(it->first, it->second);
    return true;
}

std::vector<PrefEntry> SqlitePrefs::keys() const {
    std::vector<PrefEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    // The order is by bytes, so "Zoo" comes before "apple".
    std::sort(entries.begin(), entries.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return entries;
}

// Deletes the entries in the file first, and keeps those in memory if that fails. The listener is
// not told. Without a connection memory is cleared, yet the result is false because nothing
// changed on disk.
bool SqlitePrefs::reset() {
    if (!db_) {
        values_.clear();
        return false;
    }
    sqlite::Failure failure;
    if (!transaction([this](sqlite::Failure& f) { return sqlite::exec(db_.get(), "DELETE FROM prefs", f); }, failure)) {
        log_.error("preference store " + file_.string() + ": could not delete the entries: " + failure.message);
        return false;
    }
    values_.clear();
    return true;
}

}  // namespace cb::runtime
