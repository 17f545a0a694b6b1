// The collector's HTTP face on cpp-httplib: POST /events takes one batch (JSON Lines), checks it
// whole and stores it in one transaction. Stateless: any number of collectors can serve one
// database, and a client may send a batch to any of them, again.
//   200  {"install":..., "stored":N, "duplicates":M, "acknowledged":[first seq, last seq]}
//   400  the batch is not JSON Lines of events, too large or mistyped: nothing of it is stored
//   503  the database is unreachable: the client keeps its events and tries again later
// GET /health is 200 while the database answers, else 503; GET /stats gives the counters.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "collector/batch.h"
#include "collector/event_store.h"

namespace httplib {
class Server;
}

namespace citybus::collector {

struct CollectorCounters {
    std::atomic<std::int64_t> batches{0};           // stored
    std::atomic<std::int64_t> events_stored{0};     // new rows
    std::atomic<std::int64_t> duplicates{0};        // events sent again
    std::atomic<std::int64_t> rejected_batches{0};  // answered 400
    std::atomic<std::int64_t> unavailable{0};       // answered 503
};

class CollectorServer {
public:
    using LogLine = std::function<void(std::string_view)>;
    CollectorServer(EventStore& store, BatchLimits limits, LogLine log);
    ~CollectorServer();
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    // Binds HOST:PORT (port 0: one the system picks); returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(), on the calling thread.
    bool serve();
    void stop();

    [[nodiscard]] const CollectorCounters& counters() const { return counters_; }

private:
    EventStore& store_;
    BatchLimits limits_;
    LogLine log_;
    CollectorCounters counters_;
    std::unique_ptr<httplib::Server> server_;
};

}  // namespace citybus::collector
