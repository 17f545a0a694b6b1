// Where checked batches go: a PostgreSQL database, reached through libpq with a small pool of
// connections. Each batch is one transaction, idempotent on (install id, sequence): a batch sent
// again, whole or in part, stores only the events not yet there. The schema is applied, under an
// advisory lock, on every new connection, so collectors may start in any number and order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "collector/batch.h"

namespace citybus::collector {

struct StoreResult {
    enum class Outcome { stored, unavailable, failed };
    Outcome outcome = Outcome::failed;
    std::int64_t stored = 0;      // events new to the database
    std::int64_t duplicates = 0;  // events it held already
    std::string error;            // why not stored (from the database, without the address's secrets)
};

class EventStore {
public:
    // `url` is a libpq connection string or URI; `connections` the most open at once.
    EventStore(std::string url, std::size_t connections);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    StoreResult store(const Batch& batch);
    // Whether the database answers (a connection can be had or is open).
    bool reachable();
    // The database for log lines: "NAME on HOST" without user or password.
    [[nodiscard]] const std::string& description() const { return description_; }

private:
    struct Connection;
    std::unique_ptr<Connection> borrow(std::string& error);
    void give_back(std::unique_ptr<Connection> connection);

    std::string url_;
    std::string description_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t out_ = 0;
};

// The migrations, in order, as the collector applies them.
[[nodiscard]] const std::vector<std::string>& schema_migrations();

// A connection string described for a log line: database and host, nothing secret.
[[nodiscard]] std::string describe_database(const std::string& url);

}  // namespace citybus::collector
