// The level series scene: it plays the level the keys hand over, scores it with stars by its time
// and penalty, raises the star total only by what a level improves, opens the next level, and
// falls back to the first level on keys it cannot use. The sandbox drives the stored bus.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "scenes/buses.h"
#include "scenes/level_table.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::Object;
using cb::Vec3;
namespace scenes = citybus::scenes;

// Distance on the ground plane only, height left out: from (0, 5, 0) to (3, 0, 4) it is 5.
float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Fixture that opens a level through its stored keys and plays it to the result. `h` must stay
// above `w`, which refers to the world inside it.
struct LevelSeries : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    LevelSeries() { scenes::register_all(w); }

    // Takes both numbers counted from zero. The two static flags outlive a scene load, so they are
    // cleared first; left set by an earlier round, they would end the waits in `play_to_result`
    // before anything had happened. The keys must be stored before the load that reads them.
    void open_level(int series, int level) {
        GamePlayController::isWin = false;
        PassengerController::CanOutPoint_Enable = false;
        h.prefs().set_int("SeriesNumber", series);
        h.prefs().set_int("LevelNo", level);
        h.load("ZADorav");
        h.frames(1);
    }
    // Searches every object, hidden ones too, and returns the first match. The result panel needs
    // this, because it is asked for while it is still inactive.
    Object& named(std::string_view name) {
        for (Object* o : w.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    const std::string& text(std::string_view name) { return named(name).get<cb::Text>()->text; }
    // Looks the bus up at each call, so no reference is kept across a level load.
    Object& bus() {
        Object* b = w.find_with_tag("Player");
        if (!b) throw std::runtime_error("no active bus");
        return *b;
    }
    // Sets the bus at rest on a stop: it takes the target's ground position and heading but keeps
    // its own height, and stays level because only the yaw is copied. Both velocities are cleared
    // so that it does not roll off again.
    void place_bus_on(const Object& target) {
        Object& b = bus();
        const Vec3 p = target.position();
        b.set_position({p.x, b.position().y, p.z});
        b.set_rotation(cb::Quat::euler(0, target.euler_angles().y, 0));
        b.get<cb::Rigidbody>()->set_velocity({});
        b.get<cb::Rigidbody>()->set_angular_velocity({});
        h.frames(1);
    }
    // Returns whether the condition came true before the limit, so callers can assert on it and a
    // level that hangs fails instead of running on.
    template <class F>
    bool run_until(F done, double limit) {
        return h.run_until(done, limit);
    }
    // Plays the level from its pick-up to the result, the clock showing `seconds` at the win.
    void play_to_result(int seconds) {
        // The order is that of play: board at the first stop, then go to the second. A failed
        // ASSERT leaves only this helper, which has to return void for that; the caller carries on
        // with its own checks.
        place_bus_on(*w.find_with_tag("FrontTrigger"));
        ASSERT_TRUE(run_until([&] { return PassengerController::CanOutPoint_Enable; }, 25)) << "the group boards";
        h.frames(2);
        place_bus_on(*w.find_with_tag("OutTrigger"));
        // Fetched after the level has loaded, so it is the controller of this round.
        GamePlayController& m = *GamePlayController::instance;
        ASSERT_TRUE(run_until([&] { return GamePlayController::isWin; }, 20)) << "the passengers leave";
        // The clock as the level should be scored: the result reads it two seconds later.
        m.stuntmode_timer = static_cast<float>(seconds);
        // The limit of 3 leaves a margin over the two seconds the result takes to read the clock.
        ASSERT_TRUE(run_until([&] { return named("CompletePanel").active_self(); }, 3));
        h.frames(1);
    }
};

TEST(LevelTable, StarsGoByTheTargetAndThePenalty) {
    scenes::LevelPlan plan;
    plan.target_seconds = 60;
    // With a target of 60 s, three stars need 60 s or less and no penalty. Up to 90 s, one and a
    // half times the target, gives two, and 91 s gives one. A penalty takes the third star but
    // nothing from a run that already earns two, as 90 s with 100 shows.
    struct Case {
        int seconds;
        int penalty;
        int stars;
    };
    for (const Case c : {Case{45, 0, 3}, Case{60, 0, 3}, Case{60, 50, 2}, Case{61, 0, 2}, Case{90, 0, 2},
                         Case{90, 100, 2}, Case{91, 0, 1}, Case{600, 0, 1}})
        EXPECT_EQ(scenes::level_stars(plan, c.seconds, c.penalty), c.stars) << c.seconds << " s, -" << c.penalty;
}

TEST(LevelTable, LaterLevelsAskForMoreAndEveryLevelHasTwoStopsApart) {
    const scenes::City city = scenes::plan_city();
    // Larger than any total of targets expected here, so the first series passes its comparison.
    int previous_total = 1 << 30;
    for (int s = 0; s < scenes::kLevelSeriesCount; ++s) {
        // Starts again at zero for each series: traffic may stay level or grow from one level to
        // the next inside a series, but a new series may begin with less.
        int cars = 0;
        for (int l = 0; l < scenes::kLevelsInSeries; ++l) {
            const scenes::LevelPlan p = scenes::level_plan(city, s, l);
            EXPECT_GE(p.traffic_cars, cars) << "series " << s << " level " << l;
            cars = p.traffic_cars;
            EXPECT_GT(
                ground_distance(scenes::stop_position(city, p.places.pick), scenes::stop_position(city, p.places.drop)),
                20);
            // The target has to exceed the time set aside for the stops, or nothing would be left
            // for driving.
            EXPECT_GT(p.target_seconds, static_cast<int>(scenes::kStopSeconds));
        }
        // Each series asks more of the same city: its targets are shorter on average.
        int total = 0;
        // All series have the same number of levels, so comparing sums is the same as comparing
        // averages.
        for (int l = 0; l < scenes::kLevelsInSeries; ++l) total += scenes::level_plan(city, s, l).target_seconds;
        EXPECT_LT(total, previous_total) << "series " << s;
        previous_total = total;
    }
    // The loop accepts equal traffic from level to level, so this checks that it does grow between
    // the first level and the last one of the sixth series.
    EXPECT_GT(scenes::level_plan(city, 5, 29).traffic_cars, scenes::level_plan(city, 0, 0).traffic_cars);
}

TEST_F(LevelSeries, TheHandedLevelIsPlayedWithItsStopsTrafficAndTarget) {
    open_level(2, 5);
    // The expected plan is worked out apart from the scene, which relies on `plan_city` giving the
    // same city at each call.
    const scenes::LevelPlan plan = scenes::level_plan(scenes::plan_city(), 2, 5);
    const Object* pick = w.find_with_tag("FrontTrigger");
    ASSERT_NE(pick, nullptr);
    EXPECT_LT(ground_distance(pick->position(), scenes::stop_position(scenes::plan_city(), plan.places.pick)), 0.5f);
    EXPECT_EQ(w.find_component<cb::TrafficSpawner>()->maxCars, plan.traffic_cars);
    // Splits the target into padded minutes and seconds, so 125 s reads 02:05. The label counts
    // from one: series 2 and level 5 are shown as series 3, level 6.
    const int m = plan.target_seconds / 60, s = plan.target_seconds % 60;
    EXPECT_EQ(text("LevelTarget"), "SERIES 3 LEVEL 6   3 STARS IN " + std::string(m < 10 ? "0" : "") +
                                       std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s));
}

TEST_F(LevelSeries, StarsRaiseTheTotalOnlyByWhatALevelImprovesAndOpenTheNextLevel) {
    const scenes::LevelPlan plan = scenes::level_plan(scenes::plan_city(), 1, 3);
    h.prefs().set_int("TotalStars", 12);
    // Level index 3 is the last one open, so winning it must raise the key to 4. The later wins of
    // the same level must leave it at 4.
    h.prefs().set_int("UnlockLevel1", 3);
    struct Round {
        int seconds;
        int stars_shown;
        int total_after;
    };
    // Two stars, then one (no change), then three (one more).
    for (const Round r : {Round{plan.target_seconds + 1, 2, 14}, Round{plan.target_seconds * 2, 1, 14},
                          Round{plan.target_seconds - 5, 3, 15}}) {
        SCOPED_TRACE(std::to_string(r.seconds) + " s");
        open_level(1, 3);
        play_to_result(r.seconds);
        // The text begins with three marks, earned stars first: two stars read `**-`.
        EXPECT_EQ(text("LevelStarsText").substr(0, 3),
                  std::string(static_cast<std::size_t>(r.stars_shown), '*') +
                      std::string(static_cast<std::size_t>(3 - r.stars_shown), '-'));
        EXPECT_EQ(h.prefs().get_int("TotalStars"), r.total_after);
        // The stored best never drops: it is max(2, 2) = 2, then max(1, 2) = 2, then max(3, 3) =
        // 3.
        EXPECT_EQ(h.prefs().get_int("LevelStars1_3"), std::max(r.stars_shown, r.total_after - 12));
        EXPECT_EQ(h.prefs().get_int("UnlockLevel1"), 4) << "the next level is open";
    }
    EXPECT_EQ(h.prefs().get_int("UnlockLevel0"), 0) << "other series keep theirs";
}

TEST_F(LevelSeries, KeysItCannotUseGiveTheFirstLevelWithOneWarning) {
    // One past the last series, one below the first, and one past the last level of a valid
    // series, whose numbers end at 5 and 29.
    for (const auto& [series, level] : {std::pair{6, 0}, std::pair{-1, 0}, std::pair{0, 30}}) {
        SCOPED_TRACE(std::to_string(series) + "/" + std::to_string(level));
        // Cleared so that the warning found below comes from this round and not from the one
        // before.
        h.log().clear();
        open_level(series, level);
        EXPECT_TRUE(h.log().contains(cb::LogLevel::warning, "level 1 of series 1 is played"));
        // The first 16 characters are just the series and level; the target time after them is
        // left out.
        EXPECT_EQ(text("LevelTarget").substr(0, 16), "SERIES 1 LEVEL 1");
    }
}

TEST_F(LevelSeries, TheSandboxDrivesTheStoredBusWithoutAClock) {
    h.prefs().set_int("WeaponNo", 3);
    h.load("DemoCity");
    h.frames(1);
    EXPECT_EQ(bus().name(), scenes::kBuses[3].title);
    EXPECT_EQ(w.find_all_with_tag("Player").size(), 1u);
    auto& vc = *bus().get<cb::VehicleController>();
    EXPECT_FALSE(vc.fuelConsumption);
    // Set before the throttle, so the bus is driven by the value the test writes; the speed check
    // below shows that it takes effect.
    vc.external_input = true;
    vc.input.throttle = 1;
    h.seconds(3);
    EXPECT_GT(vc.speed(), 5);
    // Without this controller there is no level being timed or scored in the sandbox.
    EXPECT_EQ(GamePlayController::instance.get(), nullptr);
    ASSERT_TRUE(h.click("Paus"));
    h.frames(1);
    EXPECT_EQ(w.time_scale(), 0);
    ASSERT_TRUE(h.click("Home"));
    // One frame is enough here, as Home in the sandbox opens the menu without the background load
    // that free roam uses.
    h.frames(1);
    EXPECT_EQ(w.scene_name(), "MainMenu");
    // The pause had set the scale to 0; were it not put back, the menu would open with its time
    // stopped.
    EXPECT_EQ(w.time_scale(), 1);
}

}  // namespace
