#include "runtime/store/sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace cb::runtime::sqlite {
namespace fs = std::filesystem;

void ConnectionCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void StatementFinalizer::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

Failure last_failure(sqlite3* db, int code) {
    Failure f;
    f.code = code;
    f.message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return f;
}

Statement prepare(sqlite3* db, std::string_view sql, Failure& failure) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) {
        failure = last_failure(db, rc);
        stmt.reset();
    }
    return stmt;
}

bool exec(sqlite3* db, const char* sql, Failure& failure) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failure = last_failure(db, rc);
        return false;
    }
    return true;
}

int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind NULL; an empty text must stay an empty text.
    static constexpr char kEmpty[] = "";
    return sqlite3_bind_text(stmt, index, text.empty() ? kEmpty : text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

std::string column_text(sqlite3_stmt* stmt, int column) {
    const auto* bytes = sqlite3_column_text(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (bytes == nullptr || size <= 0) return {};
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

Inspection inspection_of(const Failure& failure) {
    const int primary = failure.code & 0xff;
    // Inspection runs only our own fixed statements, so a plain SQL error there comes from the
    // file (an unsupported schema format, say): damage too. Locks, I/O, memory and permissions
    // are failures that say nothing about the file.
    const bool damage =
        primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR || primary == SQLITE_FORMAT;
    return {damage ? Inspection::Verdict::damaged : Inspection::Verdict::failed, failure.message};
}

std::optional<std::vector<ColumnInfo>> table_columns(sqlite3* db, std::string_view table, Failure& failure) {
    Statement stmt = prepare(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", failure);
    if (!stmt) return std::nullopt;
    bind_text(stmt.get(), 1, table);
    std::vector<ColumnInfo> columns;
    int rc = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        columns.push_back({column_text(stmt.get(), 0), column_text(stmt.get(), 1),
                           sqlite3_column_int(stmt.get(), 2) != 0, sqlite3_column_int(stmt.get(), 3)});
    }
    if (rc != SQLITE_DONE) {
        failure = last_failure(db, rc);
        return std::nullopt;
    }
    return columns;
}

namespace {

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
    fs::path p = path;
    p += std::string(suffix);
    return p;
}

bool exists_no_follow(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return err;
    // The file system cannot rename without replacing: a hard link fails when the target exists.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) return errno;
    return 0;
}

// SQLite's integrity report spans lines; a log line must not.
std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "; ";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Whether the file starts as every SQLite database does. An empty or missing file is a new one.
Inspection check_header(const fs::path& path) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return {};  // sqlite decides
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0) return {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};  // sqlite reports why
    char head[sizeof kMagic] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
        return {Inspection::Verdict::damaged, "file is not a database"};
    return {};
}

// While a file is being inspected, closing the connection must leave it and its journal as
// they were: no checkpoint into it, and the -wal file kept.
void set_hands_off(sqlite3* db, bool on) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 1 : 0, nullptr);
    int persist = on ? 1 : 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

// Opens the file and checks it, without writing to it.
Inspection open_and_inspect(const fs::path& path, const FileOptions& options, Connection& out) {
    // Bytes that are plainly not a database are not handed to SQLite at all.
    if (Inspection header = check_header(path); header.verdict != Inspection::Verdict::usable) return header;

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        Failure f = last_failure(db.get(), rc);
        // A file that exists but cannot be opened as a database (a directory, unreadable bytes)
        // is as useless as a corrupt one.
        if ((rc & 0xff) == SQLITE_CANTOPEN && exists_no_follow(path))
            return {Inspection::Verdict::damaged, "cannot be opened: " + f.message};
        return {Inspection::Verdict::failed, f.message};
    }
    sqlite3_extended_result_codes(db.get(), 1);
    set_hands_off(db.get(), true);
    sqlite3_busy_timeout(db.get(), static_cast<int>(options.busy_timeout.count()));

    Failure failure;
    Statement check = prepare(db.get(), "PRAGMA integrity_check", failure);
    if (!check) return inspection_of(failure);
    const int step = sqlite3_step(check.get());
    if (step == SQLITE_ROW) {
        std::string verdict = column_text(check.get(), 0);
        if (verdict != "ok") return {Inspection::Verdict::damaged, "integrity check failed: " + one_line(verdict)};
    } else if (step != SQLITE_DONE) {
        return inspection_of(last_failure(db.get(), step));
    }
    check.reset();

    if (options.check) {
        Inspection found = options.check(db.get());
        if (found.verdict != Inspection::Verdict::usable) return found;
    }
    out = std::move(db);
    return {};
}

// Whether the file has no page yet and no log beside it: it holds nothing.
bool holds_nothing(sqlite3* db, const fs::path& path) {
    Failure failure;
    Statement count = prepare(db, "PRAGMA page_count", failure);
    return count && sqlite3_step(count.get()) == SQLITE_ROW && sqlite3_column_int64(count.get(), 0) == 0 &&
           !exists_no_follow(with_suffix(path, "-wal"));
}

// Switches an inspected file to WAL, sets how commits reach the disk and creates the tables.
bool prepare_for_use(sqlite3* db, const fs::path& path, const FileOptions& options, Failure& failure) {
    set_hands_off(db, false);
    // The switch writes the file's first page. A file that holds nothing has nothing a crash
    // could lose, so that write goes without a rollback journal (three syncs fewer at the first
    // start); a torn first page is found and moved aside at the next open like any damage.
    if (holds_nothing(db, path) && !exec(db, "PRAGMA journal_mode=OFF", failure)) return false;
    if (!exec(db, "PRAGMA journal_mode=WAL", failure)) return false;
    const std::string sync = "PRAGMA synchronous=" + options.synchronous;
    if (!exec(db, sync.c_str(), failure)) return false;
    return exec(db, options.schema, failure);
}

}  // namespace

std::optional<fs::path> move_aside(const fs::path& path, std::string& error) {
    for (int n = 1; n < 100000; ++n) {
        const fs::path target = with_suffix(path, ".corrupt-" + std::to_string(n));
        if (exists_no_follow(target) || exists_no_follow(with_suffix(target, "-wal")) ||
            exists_no_follow(with_suffix(target, "-shm")))
            continue;
        const int err = rename_no_replace(path, target);
        if (err == EEXIST) continue;  // taken meanwhile
        if (err != 0) {
            error = "could not move it to " + target.string() + ": " + std::strerror(err);
            return std::nullopt;
        }
        // A journal left beside the fresh file would be read into it: it goes with the old file.
        for (std::string_view side : {"-wal", "-shm"}) {
            const fs::path from = with_suffix(path, side);
            if (!exists_no_follow(from)) continue;
            const int side_err = rename_no_replace(from, with_suffix(target, side));
            if (side_err != 0) {
                error = "moved it to " + target.string() + " but could not move " + from.string() + ": " +
                        std::strerror(side_err);
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free name to move it to";
    return std::nullopt;
}

std::optional<fs::path> move_log_aside(const fs::path& path, std::string& error) {
    const fs::path wal = with_suffix(path, "-wal");
    const fs::path shm = with_suffix(path, "-shm");
    for (int n = 1; n < 100000; ++n) {
        const std::string suffix = ".foreign-" + std::to_string(n);
        const fs::path wal_target = with_suffix(wal, suffix);
        const fs::path shm_target = with_suffix(shm, suffix);
        if (exists_no_follow(wal_target) || exists_no_follow(shm_target)) continue;
        int err = rename_no_replace(wal, wal_target);
        if (err == EEXIST) continue;
        if (err == 0 && exists_no_follow(shm)) err = rename_no_replace(shm, shm_target);
        if (err != 0) {
            error = "could not move it to " + wal_target.string() + ": " + std::strerror(err);
            return std::nullopt;
        }
        return wal_target;
    }
    error = "no free name to move it to";
    return std::nullopt;
}

Connection open_store_file(const fs::path& path, const FileOptions& options, Log& log) {
    const std::string name = options.what + " " + path.string();

    Connection db;
    const Inspection first = open_and_inspect(path, options, db);
    if (first.verdict == Inspection::Verdict::failed) {
        log.error(name + " could not be opened: " + first.reason);
        return {};
    }

    std::string moved_note;
    if (first.verdict == Inspection::Verdict::damaged) {
        db.reset();
        std::string error;
        const std::optional<fs::path> moved = move_aside(path, error);
        if (!moved) {
            log.error(name + " is unreadable or corrupt (" + first.reason + ") and " + error);
            return {};
        }
        moved_note = name + " is unreadable or corrupt (" + first.reason + "); moved it to " + moved->string() +
                     " and started a fresh one";
        const Inspection fresh = open_and_inspect(path, options, db);
        if (fresh.verdict != Inspection::Verdict::usable) {
            log.error(moved_note + ", which could not be opened: " + fresh.reason);
            return {};
        }
    }

    Failure failure;
    if (!prepare_for_use(db.get(), path, options, failure)) {
        log.error((moved_note.empty() ? name : moved_note + ", but it") + " could not be set up: " + failure.message);
        return {};
    }
    if (!moved_note.empty()) log.error(moved_note);
    return db;
}

}  // namespace cb::runtime::sqlite
