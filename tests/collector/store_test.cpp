// The collector on loopback, storing into a real PostgreSQL server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "collector/collector_server.h"
#include "collector/event_store.h"
#include "support/postgres_server.h"
#include "support/temp_dir.h"

namespace citybus::collector {
namespace {

using cb::test::PostgresServer;
using nlohmann::json;

const std::string kInstall = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// One collector serving on its own thread for as long as it lives.
class RunningCollector {
public:
    // Port 0 lets the system pick a free port. Binding happens here, before the thread starts, so
    // port_ is already set when a test first calls post or get.
    explicit RunningCollector(const std::string& url, BatchLimits limits = {})
        : store_(url, 2), server_(store_, limits, [this](std::string_view l) {
              std::lock_guard lock(mutex_);
              log_.emplace_back(l);
          }) {
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.serve(); });
    }
    // stop() has to come first: join() waits for serve() to return, and destroying a thread that
    // was not joined would terminate the program.
    ~RunningCollector() {
        server_.stop();
        thread_.join();
    }
    // Makes a client for each call, so threads calling this share no connection. The result is
    // empty when no answer arrived, so it needs a check before its status is read.
    httplib::Result post(const std::string& body) {
        httplib::Client client("127.0.0.1", port_);
        return client.Post("/events", body, "application/jsonl");
    }
    httplib::Result get(const std::string& path) {
        httplib::Client client("127.0.0.1", port_);
        return client.Get(path.c_str());
    }
    // Returns a copy made under the lock, since the server's log callback may append while a test
    // reads.
    std::vector<std::string> log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    [[nodiscard]] const CollectorCounters& counters() const { return server_.counters(); }

private:
    // The order of these members matters. server_ is built from store_ and its callback uses
    // mutex_ and log_, so all three are declared before it and outlive it.
    EventStore store_;
    std::mutex mutex_;
    std::vector<std::string> log_;
    CollectorServer server_;
    int port_ = 0;
    std::thread thread_;
};

// Builds one line per sequence number, both ends included; a first above last gives an empty body.
// Seq 3, for example, becomes a MissionClear at time 1.5 with 300 coins.
std::string events(std::int64_t first, std::int64_t last, const std::string& install = kInstall) {
    std::string body;
    for (std::int64_t seq = first; seq <= last; ++seq)
        body += json{{"install", install},
                     {"seq", seq},
                     {"time", 0.5 * static_cast<double>(seq)},
                     {"name", seq % 2 ? "MissionClear" : "Pause"},
                     {"params", {{"coins", seq * 100}, {"ratio", 0.25}, {"first", true}, {"bus", "City Bus"}}},
                     {"dropped", 2}}
                    .dump() +
                "\n";
    return body;
}

TEST(CollectorStore, StoresABatchOnceHoweverOftenItIsSent) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    // The row counts below are absolute, so they need a database that nothing else writes to.
    const std::string url = pg->new_database();
    RunningCollector collector(url);

    auto r = collector.post(events(1, 10));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body),
              (json{{"install", kInstall}, {"stored", 10}, {"duplicates", 0}, {"acknowledged", {1, 10}}}));

    // Sent again whole, and overlapping: only the new events become rows.
    r = collector.post(events(1, 10));
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body)["duplicates"], 10);
    r = collector.post(events(6, 15));
    ASSERT_EQ(r->status, 200);
    // Of 6 to 15, the events 6 to 10 are already rows, which leaves 11 to 15 as the five new ones.
    EXPECT_EQ(json::parse(r->body)["stored"], 5);

    EXPECT_EQ(PostgresServer::value(url, "SELECT count(*) || ' ' || min(seq) || ' ' || max(seq) FROM events"),
              "15 1 15");
    // Parameters keep the types the game gave them.
    EXPECT_EQ(PostgresServer::value(url,
                                    "SELECT jsonb_typeof(params->'coins') || jsonb_typeof(params->'ratio') ||"
                                    " jsonb_typeof(params->'first') || jsonb_typeof(params->'bus') || ' ' ||"
                                    " (params->>'coins') || ' ' || name || ' ' || game_time FROM events WHERE seq = 3"),
              "numbernumberbooleanstring 300 MissionClear 1.5");
    // Three batches each reported 2 dropped, yet the row says 2, so the figure is not summed over
    // batches.
    EXPECT_EQ(PostgresServer::value(url, "SELECT install_id || ' ' || dropped FROM installs"), kInstall + " 2");
    // None from the first post, 10 from the second and 5 from the third.
    EXPECT_EQ(collector.counters().duplicates.load(), 15);
}

TEST(CollectorStore, RejectsBadBatchesWithNothingStored) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string url = pg->new_database();
    BatchLimits limits;
    // A line from events() takes over 160 bytes, so 40 of them pass this limit while the
    // three-event bodies stay well below it and fail on their content.
    limits.max_bytes = 4096;
    RunningCollector collector(url, limits);
    ASSERT_EQ(collector.get("/health")->status, 200);  // the schema is in place
    // The first two bodies put three good events ahead of the bad line, so the zero row count at
    // the end shows that a batch is refused whole.
    const std::string bad[] = {
        events(1, 3) + "{\"install\":\"" + kInstall + "\",\"seq\":4,\"time\":0,\"name\":\"A\",\"params\":{\"x\":[]}}\n",
        events(1, 3) + "garbage\n", "{\"install\":\"'; DROP TABLE events; --\",\"seq\":1,\"time\":0,\"name\":\"A\"}\n",
        events(1, 40),  // past the byte limit
    };
    for (const std::string& body : bad) {
        const auto r = collector.post(body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << body.substr(0, 200);
    }
    EXPECT_EQ(collector.counters().rejected_batches.load(), 4);
    // One log line for each rejected batch and none for the health request.
    EXPECT_EQ(collector.log().size(), 4u);
    EXPECT_EQ(PostgresServer::value(url, "SELECT count(*) FROM events"), "0");
    // The stats say so too.
    const auto stats = collector.get("/stats");
    ASSERT_TRUE(stats);
    EXPECT_EQ(json::parse(stats->body)["rejected_batches"], 4);
}

TEST(CollectorStore, AnswersUnavailableWhileTheDatabaseIsDown) {
    // A socket directory where no server listens.
    cb::test::TempDir nowhere;
    RunningCollector collector("postgresql:///citybus?host=" + nowhere.path().string() +
                               "&user=citybus&password=hunter2");
    // The collector was constructed without a reachable database; the failure shows up as an
    // answer to the request, not as a failed start.
    const auto r = collector.post(events(1, 3));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_TRUE(r->has_header("Retry-After"));
    const auto health = collector.get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    // The password never reaches the log.
    for (const std::string& l : collector.log()) EXPECT_EQ(l.find("hunter2"), std::string::npos) << l;
    // Without this the loop above would pass on an empty log and prove nothing.
    EXPECT_FALSE(collector.log().empty());
}

TEST(CollectorStore, ManyCollectorsShareOneDatabase) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string url = pg->new_database();
    // Held by pointer because a RunningCollector cannot move: it owns a mutex, and its thread and
    // log callback hold its address.
    std::vector<std::unique_ptr<RunningCollector>> collectors;
    collectors.reserve(4);
    for (int i = 0; i < 4; ++i) collectors.push_back(std::make_unique<RunningCollector>(url));
    // Every collector gets every batch of two installs, at once: each event is one row.
    const std::string second = "11111111-2222-4333-8444-555555555555";
    std::vector<std::thread> senders;
    senders.reserve(collectors.size());
    // Raised from four threads at once. The senders only count successes, and the check is made
    // after they are joined.
    std::atomic<int> ok{0};
    // The raw pointer is captured by value, because c is gone once its loop step ends while the
    // thread runs on.
    for (auto& c : collectors)
        senders.emplace_back([&, collector = c.get()] {
            for (int b = 0; b < 5; ++b)
                for (const std::string& install : {kInstall, second}) {
                    // Round 0 sends 1 to 20 and round 4 sends 81 to 100, so each install has 100
                    // distinct events.
                    const auto r = collector->post(events(b * 20 + 1, b * 20 + 20, install));
                    ok += r && r->status == 200;
                }
        });
    for (auto& t : senders) t.join();
    // 4 collectors, 5 rounds and 2 installs make 40 posts, and a batch that is all duplicates also
    // answers 200.
    EXPECT_EQ(ok.load(), 40);
    EXPECT_EQ(PostgresServer::value(url, "SELECT count(*) || ' ' || count(DISTINCT (install_id, seq)) FROM events"),
              "200 200");
    // Each row may be credited to just one collector. If two counted the same insert, the sum
    // would exceed the 200 rows.
    std::int64_t stored = 0;
    for (auto& c : collectors) stored += c->counters().events_stored.load();
    EXPECT_EQ(stored, 200);
}

TEST(CollectorStore, CountsEventsPerNamePerDayFromTheIndex) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string url = pg->new_database();
    RunningCollector collector(url);
    // Seq 1 to 9 holds five odd numbers, named MissionClear, and four even ones, named Pause.
    ASSERT_EQ(collector.post(events(1, 9))->status, 200);
    EXPECT_EQ(PostgresServer::value(url,
                                    "SELECT string_agg(name || '=' || n, ',' ORDER BY name) FROM (SELECT name,"
                                    " received_on, count(*) AS n FROM events GROUP BY name, received_on) d"),
              "MissionClear=5,Pause=4");
    // With only nine rows the planner would tend to prefer a sequential scan. Turning that off
    // makes the plan show whether the index can serve this query.
    const auto plan = PostgresServer::run(url,
                                          "SET enable_seqscan = off; EXPLAIN SELECT name, received_on, count(*)"
                                          " FROM events GROUP BY name, received_on");
    std::string text;
    // EXPLAIN returns one row per line of the plan, so the lines are joined before the search.
    for (const auto& row : plan) text += row[0] + "\n";
    EXPECT_NE(text.find("events_name_day"), std::string::npos) << text;
}

}  // namespace
}  // namespace citybus::collector
