/*
 * A worker thread drains the queued analytics events from a SQLite file and posts them in batches
 * as JSON lines. Events leave the queue only after the server acknowledges their ids, so a failed
 * or cut-off request leaves them for a later try. Other threads steer the worker through fields
 * guarded by one mutex and a condition variable, and it releases that mutex during file and
 * network work. Failures lead to growing, randomised waits. Destruction allows a last flush of
 * limited length, then stops the request in flight and joins the thread.
 */
#include "runtime/net/analytics_uploader.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "runtime/store/sqlite_analytics.h"
#include "runtime/store/sqlite_file.h"

namespace cb::runtime {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The worker's own connection to the queue file: reads the oldest events, removes sent ones.
struct Outbox {
    // Null after any failure in the constructor; run() tests this to see whether the queue can be
    // used.
    sqlite::Connection db;
    std::string install_id;
    std::string error;

    explicit Outbox(const std::filesystem::path& file) {
        sqlite3* raw = nullptr;
        // Opened without the create flag, so a missing queue file is an error rather than a new
        // empty database.
        const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite can return a handle even when opening fails, and that handle must be closed too,
        // so it is owned before the result is checked.
        db.reset(raw);
        sqlite::Failure failure;
        if (rc != SQLITE_OK) {
            // The message belongs to the connection, so it is copied before the reset below closes
            // it.
            error = raw ? sqlite3_errmsg(raw) : "out of memory";
            db.reset();
            return;
        }
        // Waits up to five seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(raw, 5000);
        if (!sqlite::exec(raw, "PRAGMA synchronous=NORMAL", failure)) error = failure.message;
        install_id = queue_info_text(raw, "install_id");
        if (error.empty() && install_id.empty()) error = "the queue has no install id";
        if (!error.empty()) db.reset();
    }

    bool remove(std::int64_t first, std::int64_t last, sqlite::Failure& failure) {
        return remove_queued_events(db.get(), first, last, failure);
    }
};

namespace {

json value_json(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return json(x); }, v);
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::filesystem::path queue_file, HttpUrl endpoint, UploaderOptions options,
                                     Reachability reachability)
    : queue_file_(std::move(queue_file)),
      endpoint_(std::move(endpoint)),
      options_(std::move(options)),
      reachability_(reachability) {
    // The jitter's randomness is the system's, never the game's.
    std::random_device entropy;
    // Two 32-bit draws make one 64-bit seed.
    jitter_state_ = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    // Started last, because the worker uses the other members straight away.
    worker_ = std::thread([this] { run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // The worker may be asleep in either of its waits. The timed wait below releases the
        // mutex, which lets it go on and flush.
        wake_.notify_all();
        // The final flush has its time; then a request still in flight is cut off.
        if (!wake_.wait_for(lock, options_.final_flush, [this] { return flushing_done_; })) {
            // Both steps are needed: the flag stops a request that is about to start, and stop()
            // ends one under way. The pointer is valid here because the worker clears it under
            // this mutex before destroying the client.
            cut_off_ = true;
            if (in_flight_ != nullptr) in_flight_->stop();
        }
    }
    worker_.join();
}

void AnalyticsUploader::set_reachability(Reachability reachability) {
    std::lock_guard lock(mutex_);
    if (reachability_ == reachability) return;
    reachability_ = reachability;
    wake_.notify_all();
}

void AnalyticsUploader::notify() {
    std::lock_guard lock(mutex_);
    if (pending_) return;
    pending_ = true;
    // Waits a little so that events arriving close together share a batch. Taking the later time
    // keeps a longer wait already set by a failure.
    next_try_ = std::max(next_try_, Clock::now() + options_.gather);
    wake_.notify_all();
}

std::vector<std::pair<LogLevel, std::string>> AnalyticsUploader::take_log_lines() {
    std::lock_guard lock(mutex_);
    return std::exchange(log_lines_, {});
}

UploaderCounters AnalyticsUploader::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

void AnalyticsUploader::note(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    log_lines_.emplace_back(level, std::move(text));
}

// Called with mutex_ held, which guards the failure count and the jitter state.
std::chrono::milliseconds AnalyticsUploader::next_backoff() {
    const int doublings = std::min(failures_in_a_row_ - 1, 30);
    const auto first = std::max<std::int64_t>(options_.backoff_first.count(), 1);
    // With a first wait of 1000 ms, the third failure in a row doubles it twice to 4000 ms, unless
    // the maximum is lower.
    const std::int64_t full = std::min<std::int64_t>(options_.backoff_max.count(), first << doublings);
    // Half the wait is fixed, the other half random, so copies that failed together spread out.
    jitter_state_ += 0x9e3779b97f4a7c15ULL;  // splitmix64
    std::uint64_t z = jitter_state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    const auto half = full / 2;
    // For a full wait of 4000 ms the result lies between 2000 and 4000 ms, both included.
    return std::chrono::milliseconds(full - half + static_cast<std::int64_t>(z % static_cast<std::uint64_t>(half + 1)));
}

// Runs without mutex_ held and takes it briefly for the shared fields. It returns true when
// acknowledged events were removed; had_events tells the caller whether a false result means an
// empty queue or a batch to retry.
bool AnalyticsUploader::send_one(Outbox& outbox, bool& had_events) {
    sqlite::Failure failure;
    bool read = false;
    const auto events =
        read_queued_events(outbox.db.get(), static_cast<std::int64_t>(options_.batch_events), failure, read);
    had_events = !events.empty();
    const std::string where = "analytics upload to " + endpoint_.origin();
    if (!read) {
        had_events = true;  // try again later
        note(LogLevel::error, where + ": could not read the queue: " + failure.message);
        return false;
    }
    if (events.empty()) return false;
    const std::string dropped_text = queue_info_text(outbox.db.get(), "dropped");
    const std::int64_t dropped = dropped_text.empty() ? 0 : std::stoll(dropped_text);

    std::string body;
    for (const AnalyticsEvent& e : events) {
        json line{{"install", outbox.install_id}, {"seq", e.id}, {"time", e.time}, {"name", e.name}};
        if (!e.params.empty()) {
            json params = json::object();
            for (const auto& [k, v] : e.params) params[k] = value_json(v);
            line["params"] = std::move(params);
        }
        line["dropped"] = dropped;
        // One compact line per event, as the JSON lines format needs. Invalid UTF-8 is replaced,
        // because the default handler would throw and an exception leaving the worker thread ends
        // the program.
        body += line.dump(-1, ' ', false, json::error_handler_t::replace);
        body += '\n';
    }

    HttpClientSettings settings;
    settings.origin = endpoint_.origin();
    settings.timeout = options_.timeout;
    settings.ca_cert_file = options_.ca_cert_file;
    std::string why;
    std::unique_ptr<HttpClient> client = open_http_client(settings, why);
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that publishes the client. The destructor therefore either
        // finds a client to stop or has set the flag before this point.
        if (cut_off_) return false;
        in_flight_ = client.get();
    }
    HttpResult result;
    if (client) result = client->post(endpoint_.target, body, "application/jsonl");
    {
        std::lock_guard lock(mutex_);
        // Cleared before client goes out of scope, so the destructor cannot call stop() on a
        // destroyed object.
        in_flight_ = nullptr;
    }

    // Starts as an empty range, so paths that never reach an acknowledgement remove nothing.
    std::int64_t first = 0, last = -1;
    if (!client || !result.answered) {
        if (client) why = result.error;  // else open_http_client said why
    } else if (result.status < 200 || result.status > 299) {
        why = "answered " + std::to_string(result.status);
    } else {
        // Only what the answer acknowledges for this install goes.
        const json ack = json::parse(result.body, nullptr, false);
        const bool ok = ack.is_object() && ack.value("install", "") == outbox.install_id &&
                        ack.contains("acknowledged") && ack["acknowledged"].is_array() &&
                        ack["acknowledged"].size() == 2 && ack["acknowledged"][0].is_number_integer() &&
                        ack["acknowledged"][1].is_number_integer();
        if (ok) {
            // The acknowledged range is clamped to this batch. For events 101 to 150 and an answer
            // of 90 to 120, ids 101 to 120 are removed and the rest stay queued.
            first = std::max(ack["acknowledged"][0].get<std::int64_t>(), events.front().id);
            last = std::min(ack["acknowledged"][1].get<std::int64_t>(), events.back().id);
        } else {
            why = "answered " + std::to_string(result.status) + " without acknowledging the batch";
        }
    }
    if (why.empty() && first <= last && !outbox.remove(first, last, failure))
        why = "could not remove the sent events from the queue: " + failure.message;

    std::lock_guard lock(mutex_);
    if (!why.empty() || first > last) {
        ++counters_.failures;
        if (why.empty()) why = "the answer acknowledged none of the batch";
        // Only the first failure of a series is logged; the success that ends it logs one line in
        // turn.
        if (failures_in_a_row_++ == 0)
            log_lines_.emplace_back(LogLevel::warning,
                                    where + ": " + why + "; the events stay queued and are sent later");
        return false;
    }
    if (failures_in_a_row_ > 0) log_lines_.emplace_back(LogLevel::info, where + ": sending again");
    failures_in_a_row_ = 0;
    ++counters_.batches_sent;
    // Both ends count, so 101 to 120 adds 20.
    counters_.events_sent += last - first + 1;
    return true;
}

// Holds the mutex except while send_one works or a wait sleeps. The conditions are tested again
// after each wake-up, so a spurious one does no harm.
void AnalyticsUploader::run() {
    Outbox outbox(queue_file_);
    if (!outbox.db) note(LogLevel::error, "analytics upload: cannot open the queue: " + outbox.error);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!outbox.db || !pending_ || reachability_ == Reachability::none) {
            // No time limit: new events, a change of reachability or shutdown wake it. Without a
            // usable queue it sleeps here until shutdown.
            wake_.wait(lock);
            continue;
        }
        if (Clock::now() < next_try_) {
            // Shutdown also ends this wait early, so a long backoff does not hold up the
            // destructor.
            wake_.wait_until(lock, next_try_);
            continue;
        }
        lock.unlock();
        bool had_events = false;
        const bool sent = send_one(outbox, had_events);
        lock.lock();
        if (sent) continue;  // more may wait: at once
        // An empty queue rests until the next notify(); otherwise the batch stays queued and is
        // tried again after the backoff.
        if (!had_events)
            pending_ = false;
        else
            next_try_ = Clock::now() + next_backoff();
    }
    // The last of the queue goes while there is time, unless the endpoint is failing.
    const auto deadline = Clock::now() + options_.final_flush;
    // This loop ignores pending_ and next_try_, so events still in their gathering delay go out
    // too. It ends at the first send that fails or finds the queue empty.
    while (outbox.db && failures_in_a_row_ == 0 && !cut_off_ && reachability_ != Reachability::none &&
           Clock::now() < deadline) {
        lock.unlock();
        bool had_events = false;
        const bool sent = send_one(outbox, had_events);
        lock.lock();
        if (!sent) break;
    }
    // Set under the mutex and then signalled, which releases the destructor from its timed wait
    // before the limit.
    flushing_done_ = true;
    wake_.notify_all();
}

}  // namespace cb::runtime
