// The uploader against a loopback server that answers as the test needs (the real collector and
// PostgreSQL are in tests/collector).
#include "runtime/net/analytics_uploader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/store/sqlite_analytics.h"
#include "support/loopback_server.h"
#include "support/poll_until.h"
#include "support/temp_dir.h"
#include "support/test_log.h"

namespace cb::runtime {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Waits of a few milliseconds let retries happen within a test, and a batch of 4 makes the number
// of requests predictable.
UploaderOptions quick() {
    UploaderOptions o;
    o.batch_events = 4;
    o.gather = 1ms;
    o.backoff_first = 5ms;
    o.backoff_max = 40ms;
    o.timeout = 2s;
    o.final_flush = 500ms;
    return o;
}

// What the server was sent, line by line, and how it answers: `status`, and an acknowledgement of
// at most `ack_at_most` events of each batch (the first ones).
struct Collector {
    // The handler runs on the server's threads while the test reads on its own, so lines needs the
    // lock; the counters and settings are atomic and can change while the server runs.
    std::mutex mutex;
    std::vector<json> lines;
    std::atomic<int> requests{0};
    std::atomic<int> status{200};
    std::atomic<int> ack_at_most{1000};
    httplib::Server::Handler handler() {
        // The handler keeps a pointer to this object, so a Collector has to be declared before the
        // server that uses it and outlive it.
        return [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            res.status = status;
            // A failing answer still counts as a request but records nothing.
            if (status != 200) return;
            std::vector<json> batch;
            std::istringstream in(req.body);
            for (std::string l; std::getline(in, l);) batch.push_back(json::parse(l));
            // With a batch of 4 and a limit of 1, n is 1. The code below needs n to be at least 1,
            // so a batch must not be empty and the limit must not be 0.
            const auto n = std::min<std::size_t>(batch.size(), static_cast<std::size_t>(ack_at_most.load()));
            {
                // Only the acknowledged events are recorded. One that is sent again because it was
                // not acknowledged therefore does not appear twice.
                std::lock_guard lock(mutex);
                lines.insert(lines.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n));
            }
            // The acknowledgement is a range from the first to the last accepted number: events 1
            // to 4 give [1, 4], or [1, 1] with a limit of 1.
            res.set_content(
                json{{"install", batch[0]["install"]}, {"acknowledged", {batch[0]["seq"], batch[n - 1]["seq"]}}}.dump(),
                "application/json");
        };
    }
    // Returns a copy made under the lock, so the test can go through it while the server carries
    // on.
    std::vector<json> received() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

// The event store on disk that the uploader empties. Members are destroyed in reverse order, so
// analytics goes before the log and the directory it was opened with.
struct Queue {
    cb::test::TempDir dir;
    cb::test::TestLog log;
    std::unique_ptr<SqliteAnalytics> analytics;
    explicit Queue(std::int64_t cap = 10'000) {
        SqliteAnalytics::Options o;
        o.max_events = cap;
        // The clock always says 1.25, which a double holds exactly, so the time can be compared
        // for equality later.
        analytics = SqliteAnalytics::open(
            dir.path(), [] { return 1.25; }, log, o);
    }
    void add(int count) {
        for (int i = 0; i < count; ++i)
            analytics->custom_event("Level", {{"n", std::int64_t{i}}, {"ratio", 0.5}, {"ok", true}, {"bus", "B"}});
    }
};

// The result is used without a check, so this is only for addresses known to parse, such as those
// of the test servers.
HttpUrl url_of(const std::string& text) { return *parse_http_url(text); }

TEST(AnalyticsUploader, SendsTheQueueAsJsonLinesAndRemovesWhatIsAcknowledged) {
    Queue q;
    q.add(10);
    Collector c;
    cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", c.handler()); });
    // The uploader is given the file, not the SqliteAnalytics object; the two meet only in the
    // database.
    AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
    // Events leave the queue only once acknowledged, so an empty queue means that the server has
    // recorded them all.
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return q.analytics->events().empty(); }));
    const auto lines = c.received();
    ASSERT_EQ(lines.size(), 10u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["install"], q.analytics->install_id());
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_EQ(lines[i]["name"], "Level");
        EXPECT_EQ(lines[i]["time"], 1.25);
        EXPECT_EQ(lines[i]["dropped"], 0);
        EXPECT_EQ(lines[i]["params"], (json{{"n", i}, {"ratio", 0.5}, {"ok", true}, {"bus", "B"}}));
        // The JSON library treats 1 and 1.0 as equal, so the comparison above would not notice an
        // integer that became a float.
        EXPECT_TRUE(lines[i]["params"]["n"].is_number_integer());
        EXPECT_TRUE(lines[i]["params"]["ratio"].is_number_float());
    }
    EXPECT_EQ(c.requests.load(), 3);  // batches of 4, 4 and 2
    EXPECT_EQ(up.counters().events_sent, 10);
}

TEST(AnalyticsUploader, KeepsWhatIsNotAcknowledgedAndSendsItLaterOnce) {
    Queue q;
    q.add(6);
    Collector c;
    c.ack_at_most = 1;  // each answer acknowledges only the batch's first event
    cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", c.handler()); });
    AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return q.analytics->events().empty(); }));
    std::vector<std::int64_t> seqs;
    for (const json& l : c.received()) seqs.push_back(l["seq"]);
    // The first batch holds 1 to 4 and only 1 is acknowledged, so 2 is the oldest event in the
    // next. The list shows each number once and in order.
    EXPECT_EQ(seqs, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(AnalyticsUploader, RetriesWithBackoffUntilTheCollectorAnswers) {
    for (const int failing : {500, 503, 404}) {
        Queue q;
        q.add(3);
        Collector c;
        c.status = failing;
        cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", c.handler()); });
        AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
        // The third request shows that the uploader keeps trying; the queue must still be full at
        // that point.
        ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return c.requests.load() >= 3; }));
        EXPECT_EQ(q.analytics->events().size(), 3u) << failing;
        // One line says so, not one a try.
        const auto lines = up.take_log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find("answered " + std::to_string(failing)), std::string::npos);
        // The same uploader has to recover by itself, with nothing restarted and no notify.
        c.status = 200;
        ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return q.analytics->events().empty(); }));
        EXPECT_EQ(c.received().size(), 3u);
        EXPECT_GE(up.counters().failures, 3);
    }
}

TEST(AnalyticsUploader, AnAnswerWithoutAcknowledgementKeepsTheEvents) {
    Queue q;
    q.add(2);
    std::atomic<int> requests{0};
    cb::test::LoopbackServer server([&](httplib::Server& s) {
        s.Post("/events", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            // The status is 200 and the range fits the two queued events, but the install is not
            // this one, so the answer must not remove anything.
            res.set_content(R"({"install":"someone-else","acknowledged":[1,2]})", "application/json");
        });
    });
    AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
    // The second request comes only after the first answer was dealt with, so by now a wrong
    // removal would show.
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return requests.load() >= 2; }));
    EXPECT_EQ(q.analytics->events().size(), 2u);
}

TEST(AnalyticsUploader, NoNetworkSendsNothing) {
    Queue q;
    q.add(2);
    Collector c;
    cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", c.handler()); });
    AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick(), Reachability::none);
    // This is 200 times the gather time of 1 ms, long enough for an uploader that ignored the
    // setting to send something.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(c.requests.load(), 0);
    up.set_reachability(Reachability::carrier_data);
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return q.analytics->events().empty(); }));
    // Lost again: what is queued then stays.
    up.set_reachability(Reachability::none);
    // A short pause lets the uploader settle into the new state before the next event is queued.
    std::this_thread::sleep_for(20ms);
    q.add(1);
    // Even a direct call to notify must not start an upload without a network.
    up.notify();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(q.analytics->events().size(), 1u);
}

TEST(AnalyticsUploader, AnUnreachableOrSlowEndpointNeverHoldsTheGameBack) {
    Queue q;
    q.add(2);
    cb::test::HeldAnswer held;
    cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", held.handler("{}", "text/plain")); });
    const auto start = std::chrono::steady_clock::now();
    {
        AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
        // The request must have reached the server before the block ends, or the destructor would
        // have nothing in flight to cut off.
        ASSERT_TRUE(held.wait_until_entered());
        // The game goes on queueing meanwhile.
        for (int i = 0; i < 20; ++i) up.notify();
        q.add(1);
    }  // the request in flight is cut off after the final flush's 500 ms
    // The answer is let go only after the uploader is gone, so its destructor cannot have waited
    // for it.
    held.release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Two events from the start and one added during the request: none was acknowledged, so all
    // three remain.
    EXPECT_EQ(q.analytics->events().size(), 3u);

    cb::test::RefusedPort refused;
    AnalyticsUploader up(q.analytics->file(), url_of(refused.url("/events")), quick());
    // A refused connection counts as a failure like a bad answer does, and the second one shows
    // that it was tried again.
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return up.counters().failures >= 2; }));
    EXPECT_EQ(q.analytics->events().size(), 3u);
}

TEST(AnalyticsUploader, ReportsWhatTheCapDropped) {
    Queue q(5);
    q.add(8);  // the three oldest are dropped
    EXPECT_EQ(q.analytics->dropped(), 3);
    Collector c;
    cb::test::LoopbackServer server([&](httplib::Server& s) { s.Post("/events", c.handler()); });
    AnalyticsUploader up(q.analytics->file(), url_of(server.url("/events")), quick());
    ASSERT_TRUE(cb::test::poll_until([] {}, [&] { return q.analytics->events().empty(); }));
    const auto lines = c.received();
    ASSERT_EQ(lines.size(), 5u);
    // Numbers are not given out afresh after a drop: 1 to 3 are gone and 4 to 8 are sent, so the
    // collector can see the gap.
    EXPECT_EQ(lines.front()["seq"], 4);
    for (const json& l : lines) EXPECT_EQ(l["dropped"], 3);
}

TEST(AnalyticsUploader, TheInstallIdIsMadeOnceAndKept) {
    cb::test::TempDir dir;
    cb::test::TestLog log;
    std::string first;
    {
        // The inner block closes the first store before the directory is opened again, so the id
        // has to come from disk. No event is queued here, so no clock is given.
        auto a = SqliteAnalytics::open(dir.path(), nullptr, log);
        first = a->install_id();
    }
    auto again = SqliteAnalytics::open(dir.path(), nullptr, log);
    EXPECT_EQ(again->install_id(), first);
    // A UUID in text form has 32 hex digits and 4 hyphens. Index 14 is the first digit of the
    // third group, after 8 + 1 + 4 + 1 characters, and holds the version.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first[14], '4');  // a random (version 4) UUID
    cb::test::TempDir other;
    EXPECT_NE(SqliteAnalytics::open(other.path(), nullptr, log)->install_id(), first);
}

}  // namespace
}  // namespace cb::runtime
