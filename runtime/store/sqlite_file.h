// What the preference store and the analytics queue share: owning handles for SQLite
// connections and statements, and opening a store file that may turn out to be damaged.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cb::runtime::sqlite {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A failed SQLite call: its result code and message.
struct Failure {
    int code = 0;
    std::string message;
};

// Prepares one statement. On failure `failure` is filled and the result is empty.
Statement prepare(sqlite3* db, std::string_view sql, Failure& failure);
// Runs statements that take no parameters and return no rows needed by the caller.
bool exec(sqlite3* db, const char* sql, Failure& failure);
// Fills a failure from the connection's last error.
Failure last_failure(sqlite3* db, int code);
// Binds text without copying (the text must outlive the step).
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text);
// The column as bytes (text may hold NUL bytes).
std::string column_text(sqlite3_stmt* stmt, int column);

// What inspecting a file found.
struct Inspection {
    enum class Verdict {
        usable,   // intact, and either holds the store's tables in their shape or none of them
        damaged,  // not a file this store can use: it is moved aside
        failed,   // could not be inspected (locked, I/O error): left alone
    };
    Verdict verdict = Verdict::usable;
    std::string reason;
};
// The verdict for a failed call met while inspecting: damage for "not a database", "malformed"
// and a plain SQL error (such as an unsupported file format), a plain failure otherwise.
Inspection inspection_of(const Failure& failure);

// How a store file is opened.
struct FileOptions {
    std::string what;  // how log lines name the file, e.g. "preference store"
    // "FULL" or "NORMAL": how hard SQLite pushes each commit to the disk (per connection).
    std::string synchronous = "FULL";
    std::chrono::milliseconds busy_timeout{2000};
    // Inspects an opened file that passed the integrity check, before anything is written to
    // it: a table of the wrong shape or a row the store never writes is damage.
    std::function<Inspection(sqlite3*)> check;
    // Creates the store's tables when they are missing (statements with IF NOT EXISTS).
    const char* schema = "";
};

// Opens (creating when needed) the store file at `path` in WAL mode.
// A file that is not a database, fails the integrity check or fails `check` is moved aside to
// "<name>.corrupt-N" (with its -wal and -shm beside it; N is the first free number, nothing is
// overwritten or deleted), one error line names it, and a fresh file takes its place.
// Returns an empty connection, after one error line, when no usable file can be had.
Connection open_store_file(const std::filesystem::path& path, const FileOptions& options, Log& log);

// Moves `path` and its -wal and -shm files to "<path>.corrupt-N" for the first N for which
// none of the three names exists. Returns the new path of the main file, or nullopt with
// `error` filled.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path, std::string& error);

// Moves `path`-wal and `path`-shm (a write-ahead log that does not belong to `path`) to
// "<path>-wal.foreign-N" and "<path>-shm.foreign-N" for the first free N. Returns the log's new
// path, or nullopt with `error` filled.
std::optional<std::filesystem::path> move_log_aside(const std::filesystem::path& path, std::string& error);

// Columns of a table as PRAGMA table_info reports them; empty when the table does not exist.
struct ColumnInfo {
    std::string name;
    std::string declared_type;
    bool not_null = false;
    int primary_key_position = 0;  // 0: not part of the primary key
};
std::optional<std::vector<ColumnInfo>> table_columns(sqlite3* db, std::string_view table, Failure& failure);

}  // namespace cb::runtime::sqlite
