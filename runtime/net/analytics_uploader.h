// Sends the analytics queue (analytics.db) to a collector, on a worker thread of its own:
// the oldest events in batches, as JSON Lines, one event a line:
//   {"install":"<uuid>","seq":12,"time":59.4,"name":"MissionClear","params":{...},"dropped":0}
// `seq` is the event's place in the queue (rising by one per event, never reused), so a batch
// sent again is the same events to the collector, which keeps each (install, seq) once.
//
// A 2xx answer that acknowledges the batch ({"install":..., "acknowledged":[first, last]})
// removes exactly those events from the queue; anything else (another status, a timeout, no
// network) keeps them, and the next try waits longer each time (exponential backoff with
// jitter). Events are removed only after the acknowledgement, so a crash at any moment loses
// none: at worst a batch goes again and the collector keeps it once.
//
// Nothing here reaches the game: the worker's timing, its random jitter and what the collector
// answers change no component's state, so headless runs stay deterministic for a seed (only the
// log lines it hands over, when an upload fails or recovers, come when they come).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "runtime/net/http_client.h"
#include "runtime/net/url.h"

namespace cb::runtime {

struct UploaderOptions {
    std::size_t batch_events = 500;
    // After an event is queued, the worker waits this long for more before it sends.
    std::chrono::milliseconds gather{2000};
    std::chrono::milliseconds backoff_first{1000};
    std::chrono::milliseconds backoff_max{300'000};
    std::chrono::seconds timeout{10};  // connecting, and each read and write
    // At the end, the queue is sent for at most this long, unless the endpoint is failing.
    std::chrono::milliseconds final_flush{2000};
    std::string ca_cert_file;  // trusted certificates; empty: the system's
};

struct UploaderCounters {
    std::int64_t batches_sent = 0;  // acknowledged
    std::int64_t events_sent = 0;
    std::int64_t failures = 0;  // tries without an acknowledgement
};

struct Outbox;

class AnalyticsUploader {
public:
    // `queue_file` is an analytics.db the queue has opened already; `reachability` the device's
    // at the start. Starts the worker.
    AnalyticsUploader(std::filesystem::path queue_file, HttpUrl endpoint, UploaderOptions options = {},
                      Reachability reachability = Reachability::local_network);
    // Sends what it can within the final flush, then stops the worker.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // Main thread, once a frame: whether the device reaches the internet ("none" sends nothing).
    void set_reachability(Reachability reachability);
    // An event was queued.
    void notify();
    // Log lines the worker left for the main thread, oldest first.
    std::vector<std::pair<LogLevel, std::string>> take_log_lines();
    [[nodiscard]] UploaderCounters counters() const;

private:
    void run();
    // One batch: true when there was something and it was acknowledged.
    bool send_one(Outbox& outbox, bool& had_events);
    void note(LogLevel level, std::string text);
    std::chrono::milliseconds next_backoff();

    std::filesystem::path queue_file_;
    HttpUrl endpoint_;
    UploaderOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool flushing_done_ = false;
    bool pending_ = true;                               // events may be waiting (there may be some from the last run)
    std::chrono::steady_clock::time_point next_try_{};  // the first try at once
    Reachability reachability_ = Reachability::local_network;
    std::vector<std::pair<LogLevel, std::string>> log_lines_;
    UploaderCounters counters_;
    HttpClient* in_flight_ = nullptr;  // stopped when the final flush runs out of time
    bool cut_off_ = false;

    // The worker's own.
    int failures_in_a_row_ = 0;
    std::uint64_t jitter_state_ = 0;
    std::thread worker_;
};

}  // namespace cb::runtime
