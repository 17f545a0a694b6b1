/*
 * Tests the analytics queue against a real database file in a temporary folder. Each test opens a
 * queue with a clock moved by hand and a recording log, queues events and compares what events()
 * gives back, in several cases again after closing the queue and opening the same folder. The log
 * counts as part of the result: ordinary use adds no line, while cutting an overlong queue or
 * moving a damaged file aside adds exactly one. The clock has to outlive the queue, because the
 * function handed to open() reads it through a pointer.
 */
#include "runtime/store/sqlite_analytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "raw_db.h"
#include "runtime/host/recording_log.h"
#include "support/temp_dir.h"

namespace cb::runtime {
namespace {
using namespace std::string_literals;
using test::TempDir;

// A game clock the test moves by hand.
struct ManualClock {
    double now = 0;
    SqliteAnalytics::Clock fn() {
        // Captures the clock itself and not its value, so a later change to `now` reaches a queue
        // that is already open. The clock must therefore stay where it is while the queue is in
        // use.
        return [this] { return now; };
    }
};

TEST(SqliteAnalytics, EventsKeepTheirTimeNameAndTypedParamsAcrossReopening) {
    TempDir dir;
    RecordingLog log;
    ManualClock clock;
    // Two events share the time 2.0, so time alone cannot put them in order. The largest and
    // smallest 64-bit integers would not both survive a trip through a double, and -1e-300 would
    // turn to zero if written with a fixed number of decimals.
    const std::vector<std::pair<double, std::pair<std::string, AnalyticsParams>>> asked{
        {1.5, {"level_start", {{"level", std::int64_t{3}}, {"fuel", 45.5}, {"rewarded", true}, {"network", "admob"s}}}},
        {2.0, {"menu_open", {}}},
        // The same number as an integer, a double, a boolean and a text stays four different things.
        {2.0, {"types", {{"as_int", std::int64_t{1}}, {"as_double", 1.0}, {"as_bool", true}, {"as_text", "1"s}}}},
        {9.25,
         {"extremes",
          {{"max", std::numeric_limits<std::int64_t>::max()},
           {"min", std::numeric_limits<std::int64_t>::min()},
           {"tiny", -1e-300},
           {"off", false},
           {"empty", ""s},
           {"unicode", "Straße 🚌"s}}}},
    };
    std::vector<AnalyticsEvent> expected;
    {
        auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log);
        ASSERT_NE(queue, nullptr);
        for (const auto& [time, event] : asked) {
            clock.now = time;
            // Sends events without parameters through the shorter overload, so that both forms of
            // the call are covered.
            if (event.second.empty())
                queue->custom_event(event.first);
            else
                queue->custom_event(event.first, event.second);
        }
        // Read from the open queue because the ids are chosen there. The list is checked against
        // `asked` first and then serves as the yardstick for the reopened file.
        expected = queue->events();
    }
    ASSERT_EQ(expected.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(expected[i].time, asked[i].first);
        EXPECT_EQ(expected[i].name, asked[i].second.first);
        // Variants holding different alternatives are unequal, so an integer 1 that came back as
        // 1.0 or true fails here.
        EXPECT_EQ(expected[i].params, asked[i].second.second) << expected[i].name;
        if (i > 0) {
            // Ids must rise strictly even between the two events at time 2.0.
            EXPECT_GT(expected[i].id, expected[i - 1].id);
        }
    }
    const auto& types = expected[2].params;
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(types.at("as_int")));
    EXPECT_TRUE(std::holds_alternative<double>(types.at("as_double")));
    EXPECT_TRUE(std::holds_alternative<bool>(types.at("as_bool")));
    EXPECT_TRUE(std::holds_alternative<std::string>(types.at("as_text")));

    // The first queue was closed at the end of its block, so these events can only come from the
    // file.
    auto reopened = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->events(), expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST(SqliteAnalytics, ADoubleThatIsNotANumberStaysOne) {
    TempDir dir;
    RecordingLog log;
    ManualClock clock;
    auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(queue, nullptr);
    // SQLite turns a NaN bound as a double into NULL, so this value is lost unless the queue
    // stores it in some other way.
    queue->custom_event(
        "odd", {{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", std::numeric_limits<double>::infinity()}});
    const auto events = queue->events();
    ASSERT_EQ(events.size(), 1u);
    const auto& params = events[0].params;
    ASSERT_TRUE(std::holds_alternative<double>(params.at("nan")));
    // NaN is unequal even to itself, which rules out comparing whole parameter maps as the other
    // tests do. Infinity compares normally.
    EXPECT_TRUE(std::isnan(std::get<double>(params.at("nan"))));
    EXPECT_EQ(params.at("inf"), AnalyticsValue{std::numeric_limits<double>::infinity()});
}

TEST(SqliteAnalytics, ListenerHearsEachEventOnceItIsQueued) {
    TempDir dir;
    RecordingLog log;
    ManualClock clock;
    auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(queue, nullptr);
    std::vector<AnalyticsEvent> heard;
    std::vector<std::size_t> queued_when_heard;
    // The listener reads the queue from inside the callback, so custom_event must tolerate
    // events() being called before it returns.
    queue->set_event_listener([&](const AnalyticsEvent& e) {
        heard.push_back(e);
        queued_when_heard.push_back(queue->events().size());
    });
    clock.now = 4;
    queue->custom_event("fuel_refill", {{"litres", 17.5}});
    clock.now = 8;
    queue->custom_event("quit");

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard, queue->events());
    EXPECT_EQ(heard[0].time, 4);
    EXPECT_EQ(heard[1].name, "quit");
    // Each event is already counted when its listener runs. A call made before the insert would
    // give 0 and 1 instead.
    EXPECT_EQ(queued_when_heard, (std::vector<std::size_t>{1, 2}));
}

TEST(SqliteAnalytics, RemoveThroughDropsOnlyTheSentEvents) {
    TempDir dir;
    RecordingLog log;
    ManualClock clock;
    auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(queue, nullptr);
    for (const char* name : {"a", "b", "c"}) queue->custom_event(name, {{"n", std::int64_t{1}}});
    const auto before = queue->events();
    ASSERT_EQ(before.size(), 3u);
    // The id given is itself included: "a" and "b" go, "c" stays.
    EXPECT_TRUE(queue->remove_through(before[1].id));
    queue->custom_event("d");

    queue.reset();
    auto reopened = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(reopened, nullptr);
    const auto after = reopened->events();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1].name, "d");
    // A new id lies above those handed out earlier, even after a removal. Otherwise a
    // remove_through for a batch already sent could take a newer event with it.
    EXPECT_GT(after[1].id, before[2].id);
}

// The events' names and their "n" parameters, oldest first.
std::vector<std::pair<std::string, std::int64_t>> named(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    out.reserve(events.size());
    // Both at() and std::get throw on a mismatch, so every event passed in needs an "n" held as a
    // 64-bit integer.
    for (const AnalyticsEvent& e : events) out.emplace_back(e.name, std::get<std::int64_t>(e.params.at("n")));
    return out;
}

TEST(SqliteAnalytics, TheQueueKeepsTheNewestEventsUpToItsCap) {
    TempDir dir;
    RecordingLog log;
    ManualClock clock;
    SqliteAnalytics::Options options;
    options.max_events = 5;
    {
        auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log, options);
        ASSERT_NE(queue, nullptr);
        // Eight events against a cap of five push out e1, e2 and e3.
        for (std::int64_t i = 1; i <= 8; ++i) queue->custom_event("e" + std::to_string(i), {{"n", i}});
        EXPECT_EQ(named(queue->events()), (std::vector<std::pair<std::string, std::int64_t>>{
                                              {"e4", 4}, {"e5", 5}, {"e6", 6}, {"e7", 7}, {"e8", 8}}));
    }
    {
        test::RawDb raw(dir / "analytics.db");
        // Each event has one parameter, so five events leave five rows. Eight would mean that the
        // parameters of e1 to e3 stayed behind.
        EXPECT_EQ(raw.text("SELECT count(*) FROM event_params"), "5") << "the dropped events' parameters go too";
    }
    EXPECT_TRUE(log.lines().empty());

    // A queue longer than the cap (left by a larger one) is cut to it once, at the start.
    options.max_events = 2;
    // Five events are on disk and the cap is now two, so opening drops e4, e5 and e6.
    auto smaller = SqliteAnalytics::open(dir.path(), clock.fn(), log, options);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(named(smaller->events()), (std::vector<std::pair<std::string, std::int64_t>>{{"e7", 7}, {"e8", 8}}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::info);
    EXPECT_TRUE(log.contains("kept the newest 2 events")) << log.lines()[0].text;
    smaller->custom_event("e9", {{"n", std::int64_t{9}}});
    EXPECT_EQ(named(smaller->events()), (std::vector<std::pair<std::string, std::int64_t>>{{"e8", 8}, {"e9", 9}}));
    // Removing what was sent still works with the cap.
    ASSERT_TRUE(smaller->remove_through(8));
    // e8 was the eighth event queued in this file and kept its id through the trimming and the
    // reopening, so removing through 8 takes it and spares e9.
    EXPECT_EQ(named(smaller->events()), (std::vector<std::pair<std::string, std::int64_t>>{{"e9", 9}}));
}

TEST(SqliteAnalytics, DamagedFileIsMovedAsideWithOneErrorLine) {
    TempDir dir;
    // The s suffix keeps the nul that ends the 16-byte header text. The file thus starts like a
    // database, and the damage shows only in what follows.
    const std::string garbage = "SQLite format 3\0"s + std::string(200, '\x7f');
    test::write_file(dir / "analytics.db", garbage);
    RecordingLog log;
    ManualClock clock;
    {
        auto queue = SqliteAnalytics::open(dir.path(), clock.fn(), log);
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::error);
        EXPECT_TRUE(log.contains((dir / "analytics.db").string()));
        EXPECT_TRUE(log.contains("analytics.db.corrupt-1"));
        EXPECT_EQ(test::read_file(dir / "analytics.db.corrupt-1"), garbage);
        EXPECT_TRUE(queue->events().empty());
        queue->custom_event("after");
    }
    auto reopened = SqliteAnalytics::open(dir.path(), clock.fn(), log);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->events().size(), 1u);
    EXPECT_EQ(reopened->events()[0].name, "after");
    // Still the single line from the first opening: the replacement file opens without complaint.
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace cb::runtime
