/*
 * Checks how MyAnalytics turns its calls into custom events: which name goes out, and whether a
 * level number travels with it. The fixture tests use a recorder in place of the analytics
 * service, so a name-only event can be told from one with an empty parameter set. The component
 * registers itself in the shared MyAnalytics::instance once frames run, so a frame has to be
 * stepped before that handle is read. The last test goes through the full harness and reads the
 * events back from its queue.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "promo/MyAnalytics.h"
#include "support/harness.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

// Tells apart the two forms of a custom event: a name alone, or a name with parameters.
class RecordingAnalytics : public Analytics {
public:
    struct Sent {
        std::string name;
        std::optional<AnalyticsParams> params;  // empty for the name-only form
    };
    void custom_event(std::string_view name) override { sent.push_back({std::string(name), std::nullopt}); }
    void custom_event(std::string_view name, const AnalyticsParams& params) override {
        sent.push_back({std::string(name), params});
    }
    std::vector<Sent> sent;
};

// Member order matters here: the world is given pointers to the log and the recorder, so both are
// built before it and destroyed after it, and component is made from the world.
struct Events : ::testing::Test {
    TestLog log;
    RecordingAnalytics analytics;
    World world{Services{.analytics = &analytics, .log = &log}};
    MyAnalytics& component = world.create("Analytics").add<MyAnalytics>();

    Events() { world.step_frame(16667); }
};

TEST_F(Events, TheFourEventsCarryExactlyTheirParameters) {
    ASSERT_EQ(MyAnalytics::instance.get(), &component);
    component.Analytics_GameStart();
    component.Analytics__CrossPromo();
    component.Analytics__MissionFailed(3);
    component.Analytics__MissionClear(-7);
    ASSERT_EQ(analytics.sent.size(), 4u);
    EXPECT_EQ(analytics.sent[0].name, "GameStart");
    EXPECT_FALSE(analytics.sent[0].params.has_value());  // no parameter set at all
    EXPECT_EQ(analytics.sent[1].name, "CrossPromoAdsClick");
    EXPECT_FALSE(analytics.sent[1].params.has_value());
    EXPECT_EQ(analytics.sent[2].name, "MissionFailed");
    // The expected value spells out std::int64_t because the parameter is a variant: the same
    // number held as another alternative would compare unequal.
    EXPECT_EQ(analytics.sent[2].params, (AnalyticsParams{{"LevelNo", std::int64_t{3}}}));
    EXPECT_EQ(analytics.sent[3].name, "MissionClear");
    EXPECT_EQ(analytics.sent[3].params, (AnalyticsParams{{"LevelNo", std::int64_t{-7}}}));
}

TEST_F(Events, TheOperationsArePublishedByTheirNames) {
    // Calls through the published name return true when the name is known, which is what a
    // misspelled or unpublished operation would fail.
    for (const char* name : {"Analytics_GameStart", "Analytics__CrossPromo"}) EXPECT_TRUE(component.call(name)) << name;
    EXPECT_TRUE(component.call("Analytics__MissionClear", CallArgs{.integer = 2}));
    EXPECT_TRUE(component.call("Analytics__MissionFailed", CallArgs{.integer = 5}));
    ASSERT_EQ(analytics.sent.size(), 4u);
    EXPECT_EQ(analytics.sent[2].params, (AnalyticsParams{{"LevelNo", std::int64_t{2}}}));
    EXPECT_EQ(analytics.sent[3].params, (AnalyticsParams{{"LevelNo", std::int64_t{5}}}));
}

TEST_F(Events, TheFirstToStartStaysRegistered) {
    MyAnalytics& second = world.create("Analytics2").add<MyAnalytics>();
    world.step_frame(16667);
    EXPECT_EQ(MyAnalytics::instance.get(), &component);
    EXPECT_NE(MyAnalytics::instance.get(), &second);
    // Once the first is gone, the next one to start takes over.
    world.destroy(component.object());
    world.step_frame(16667);
    // The second component is still in the world at this point, yet the handle reads empty: having
    // started already, it does not step in when the first one goes.
    EXPECT_FALSE(MyAnalytics::instance);
    MyAnalytics& third = world.create("Analytics3").add<MyAnalytics>();
    world.step_frame(16667);
    EXPECT_EQ(MyAnalytics::instance.get(), &third);
}

TEST(AnalyticsQueue, EventsReachTheQueueWithIntegerLevels) {
    Harness h;
    h.world().register_scene("Any", [](World& w) { w.create("Analytics").add<MyAnalytics>(); });
    h.load("Any");
    h.frames(1);
    ASSERT_TRUE(MyAnalytics::instance);
    MyAnalytics::instance->Analytics__MissionClear(4);
    MyAnalytics::instance->Analytics_GameStart();
    const auto events = h.analytics().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "MissionClear");
    ASSERT_EQ(events[0].params.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(events[0].params.at("LevelNo")));
    EXPECT_EQ(std::get<std::int64_t>(events[0].params.at("LevelNo")), 4);
    EXPECT_EQ(events[1].name, "GameStart");
    // The queue keeps a plain parameter map, so the name-only form shows up here as an empty map,
    // not as a missing one.
    EXPECT_TRUE(events[1].params.empty());
}

}  // namespace
}  // namespace cb::test
