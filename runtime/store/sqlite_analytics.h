// The analytics queue: custom events kept in `analytics.db` in the data directory until an
// uploader takes them. Each event has the game time it happened at (from the clock given at
// construction, so that headless runs are deterministic), its name and its parameters with
// their types. Main thread only.
//
// Commits use synchronous=NORMAL: in WAL mode an event survives the game crashing or being
// killed; only a power cut can lose the last events, which a queue of statistics can afford.
//
// The queue keeps the newest `max_events` events and drops older ones as new ones come, so
// that its file, and the check of it at every start, stay small however long no uploader
// empties it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics.h"
#include "platform/log.h"
#include "runtime/store/sqlite_file.h"

namespace cb::runtime {

struct AnalyticsEvent {
    std::int64_t id = 0;  // rising in the order the events were queued
    double time = 0;      // game clock, seconds
    std::string name;
    AnalyticsParams params;
    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// The oldest `limit` queued events of an open queue file, with their parameters; `ok` false
// (and `failure` filled) when they cannot be read. For the queue and for an uploader's own
// connection to the same file.
std::vector<AnalyticsEvent> read_queued_events(sqlite3* db, std::int64_t limit, sqlite::Failure& failure, bool& ok);
// Removes the queued events with ids from `first_id` to `last_id`, with their parameters, in one
// transaction.
bool remove_queued_events(sqlite3* db, std::int64_t first_id, std::int64_t last_id, sqlite::Failure& failure);
// A value of the queue file's queue_info table ("install_id", "dropped"); empty when missing.
std::string queue_info_text(sqlite3* db, const char* key);

class SqliteAnalytics : public Analytics {
public:
    using Clock = std::function<double()>;
    using EventListener = std::function<void(const AnalyticsEvent&)>;
    struct Options {
        std::chrono::milliseconds busy_timeout{2000};
        std::int64_t max_events = 10'000;
    };

    // Opens `data_dir`/analytics.db, creating the directory and the file when needed. A damaged
    // file is moved aside to analytics.db.corrupt-N with one error line and a fresh queue is used.
    // Returns null, after one error line, when no queue can be had.
    static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& data_dir, Clock clock, Log& log);
    static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& data_dir, Clock clock, Log& log,
                                                 const Options& options);
    // Events for a data directory where no queue can be kept (read-only, full): each still
    // reaches the listener, and none is queued.
    static std::unique_ptr<SqliteAnalytics> open_unqueued(const std::filesystem::path& data_dir, Clock clock, Log& log);

    // Queues the event in one transaction. A failed write is one error line; the event is lost
    // and the listener is not called.
    void custom_event(std::string_view name) override;
    void custom_event(std::string_view name, const AnalyticsParams& params) override;
    // The same, telling whether the event was queued.
    bool try_custom_event(std::string_view name, const AnalyticsParams& params);

    // The queued events, oldest first. Empty (with one error line) if the file cannot be read.
    [[nodiscard]] std::vector<AnalyticsEvent> events() const;
    // The copy's install id: random, made with the file and kept in it (a UUID).
    [[nodiscard]] std::string install_id() const;
    // How many events the cap has dropped unsent since the file was made.
    [[nodiscard]] std::int64_t dropped() const;
    // Removes the events up to and including `last_id` (what an uploader has sent).
    bool remove_through(std::int64_t last_id);
    // How many events this queue has queued since it was opened (an uploader's cue).
    [[nodiscard]] std::int64_t queued_count() const { return queued_count_; }
    // Called for each event once it is queued.
    void set_event_listener(EventListener listener) { listener_ = std::move(listener); }

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // Whether events are kept in the file (not so for a queue opened unqueued).
    [[nodiscard]] bool keeps_events() const { return db_ != nullptr; }

    ~SqliteAnalytics() override;
    SqliteAnalytics(const SqliteAnalytics&) = delete;
    SqliteAnalytics& operator=(const SqliteAnalytics&) = delete;

private:
    SqliteAnalytics(std::filesystem::path file, Clock clock, Log& log, sqlite::Connection db, std::int64_t max_events);
    bool queue(std::string_view name, const AnalyticsParams& params);
    // Drops the events (and their parameters) up to and including `last_id`. Inside a
    // transaction, or as one of its own.
    bool drop_through(std::int64_t last_id, sqlite::Failure& failure);

    std::filesystem::path file_;
    Clock clock_;
    Log& log_;
    sqlite::Connection db_;
    sqlite::Statement insert_event_;
    sqlite::Statement insert_param_;
    sqlite::Statement drop_params_;
    sqlite::Statement drop_events_;
    sqlite::Statement count_dropped_;
    std::int64_t max_events_;
    std::int64_t unqueued_ = 0;  // events heard without a queue, for their ids
    std::int64_t queued_count_ = 0;
    EventListener listener_;
};

}  // namespace cb::runtime
