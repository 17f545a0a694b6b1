/*
 * Takes event batches over HTTP, hands them to the event store and answers with a status that
 * tells the client whether to drop, correct or resend them. The constructor installs the routes;
 * the owner then calls bind, serve, and later stop from another thread. A posted body passes
 * through parse_batch and then EventStore::store, and counters change once the outcome is known.
 * httplib runs handlers on several threads at once, so the counters are atomic and the log
 * callback must bear concurrent calls.
 */
#include "collector/collector_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace citybus::collector {

using nlohmann::json;

namespace {
constexpr const char* kJson = "application/json";
}

CollectorServer::CollectorServer(EventStore& store, BatchLimits limits, LogLine log)
    : store_(store), limits_(limits), log_(std::move(log)), server_(std::make_unique<httplib::Server>()) {
    // A body past the limit is refused before it is read whole; the handler answers for it.
    server_->set_payload_max_length(limits_.max_bytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        // httplib also passes the 400 and 503 answers set by the handlers below through here;
        // returning leaves their bodies as they are.
        if (res.status != 413) return;
        // Too large is a bad batch like any other: 400, one line, nothing stored.
        res.status = 400;
        // The POST handler does not run for a body refused this early, so the batch is counted
        // here.
        ++counters_.rejected_batches;
        log_("rejected a batch from " + req.remote_addr + ": larger than " + std::to_string(limits_.max_bytes) +
             " bytes");
        res.set_content(json{{"error", "the batch is too large"}}.dump(), kJson);
    });

    server_->Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
        auto parsed = parse_batch(req.body, limits_);
        if (auto* bad = std::get_if<BatchError>(&parsed)) {
            ++counters_.rejected_batches;
            const std::string where = bad->line ? "line " + std::to_string(bad->line) + " " : "";
            log_("rejected a batch from " + req.remote_addr + ": " + where + bad->message);
            res.status = 400;
            res.set_content(json{{"error", where + bad->message}}.dump(), kJson);
            return;
        }
        const Batch& batch = std::get<Batch>(parsed);
        const StoreResult result = store_.store(batch);
        // Both unavailable and failed end here with the same answer; the database's own message
        // goes to the log, not to the client.
        if (result.outcome != StoreResult::Outcome::stored) {
            ++counters_.unavailable;
            log_("could not store a batch in " + store_.description() + ": " + result.error);
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content(json{{"error", "the database is unavailable"}}.dump(), kJson);
            return;
        }
        ++counters_.batches;
        counters_.events_stored += result.stored;
        counters_.duplicates += result.duplicates;
        // Sequences are not assumed to be sorted: 7, 5, 9 is acknowledged as [5, 9]. Duplicates
        // count too, so a batch sent again gets the same range. front() needs at least one event.
        std::int64_t first = batch.events.front().seq, last = first;
        for (const BatchEvent& e : batch.events) {
            first = std::min(first, e.seq);
            last = std::max(last, e.seq);
        }
        res.set_content(json{{"install", batch.install},
                             {"stored", result.stored},
                             {"duplicates", result.duplicates},
                             {"acknowledged", {first, last}}}
                            .dump(),
                        kJson);
    });
    server_->Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        // The check borrows from the same pool as the batches, so it can wait while the
        // connections are all in use.
        const bool ok = store_.reachable();
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok\n" : "the database is unavailable\n", "text/plain");
    });
    server_->Get("/stats", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(json{{"batches", counters_.batches.load()},
                             {"events_stored", counters_.events_stored.load()},
                             {"duplicates", counters_.duplicates.load()},
                             {"rejected_batches", counters_.rejected_batches.load()},
                             {"unavailable", counters_.unavailable.load()}}
                            .dump(),
                        kJson);
    });
}

CollectorServer::~CollectorServer() = default;

// bind_to_any_port returns the chosen port itself, bind_to_port only success, so both are brought
// to one result here.
int CollectorServer::bind(const std::string& host, int port) {
    if (port == 0) return server_->bind_to_any_port(host.c_str());
    return server_->bind_to_port(host.c_str(), port) ? port : -1;
}

bool CollectorServer::serve() { return server_->listen_after_bind(); }

void CollectorServer::stop() { server_->stop(); }

}  // namespace citybus::collector
