// The preference store: `prefs.db` in the data directory, SQLite in WAL mode.
//
// Every row is loaded at open and reads are served from memory with no allocation for the
// lookup. Every write is one transaction, committed with synchronous=FULL so that the write
// survives a power cut as well as a crash before the call returns (one fdatasync a write:
// thousands of writes a second here, far more than the game asks for); memory changes only once
// the commit succeeded.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "runtime/store/sqlite_file.h"

namespace cb::runtime {

// A stored value: a 32-bit integer or a string. The alternative is the stored type.
using PrefValue = std::variant<std::int32_t, std::string>;

// How the file's type column names each alternative.
[[nodiscard]] std::string_view type_name(const PrefValue& value);

struct PrefEntry {
    std::string key;
    PrefValue value;
    friend bool operator==(const PrefEntry&, const PrefEntry&) = default;
};

class SqlitePrefs : public Prefs {
public:
    struct Options {
        // How long a write waits for another connection holding the file's write lock.
        std::chrono::milliseconds busy_timeout{2000};
    };
    using WriteListener = std::function<void(std::string_view key, const PrefValue& value)>;

    // Opens `data_dir`/prefs.db, creating the directory and the file when needed. A damaged
    // file is moved aside to prefs.db.corrupt-N with one error line and a fresh store is used.
    // Returns null, after one error line, when no store can be had (the directory cannot be
    // created, the file is locked or cannot be moved aside).
    static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& data_dir, Log& log);
    static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& data_dir, Log& log, const Options& options);
    // A store for a data directory where nothing can be saved (read-only, full): it holds what
    // prefs.db there could be read (nothing when it cannot be), and writes change only memory.
    // `saves()` is false; the write listener is never called, as nothing becomes durable.
    static std::unique_ptr<SqlitePrefs> open_unsaved(const std::filesystem::path& data_dir, Log& log);

    [[nodiscard]] bool has_key(std::string_view key) const override;
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override;
    [[nodiscard]] std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
    // A failed write (disk full, read-only, locked) is one error line and changes nothing.
    void set_int(std::string_view key, std::int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;
    // False for a store opened unsaved, and once a write has failed.
    [[nodiscard]] bool saves() const override { return saves_; }

    // The same writes, telling whether they were committed.
    bool try_set_int(std::string_view key, std::int32_t value);
    bool try_set_string(std::string_view key, std::string_view value);

    // The stored value, or null. Valid until the next write.
    [[nodiscard]] const PrefValue* find(std::string_view key) const;
    // Every entry, sorted by key.
    [[nodiscard]] std::vector<PrefEntry> keys() const;
    // Deletes every entry in one transaction. Returns false (one error line) when it failed, in
    // which case nothing was deleted. The write listener is not called.
    bool reset();
    // Called after each write has been committed, with the key and the new value.
    void set_write_listener(WriteListener listener) { listener_ = std::move(listener); }

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Table = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

    SqlitePrefs(std::filesystem::path file, Log& log, sqlite::Connection db, sqlite::Statement upsert, Table values);
    bool write(std::string_view key, PrefValue value);
    // Runs `body` in one transaction and commits it; false (rolled back) when any step failed.
    bool transaction(const std::function<bool(sqlite::Failure&)>& body, sqlite::Failure& failure);

    std::filesystem::path file_;
    Log& log_;
    sqlite::Connection db_;
    sqlite::Statement upsert_;
    Table values_;
    WriteListener listener_;
    std::int64_t transactions_ = 0;
    bool saves_ = true;
};

}  // namespace cb::runtime
