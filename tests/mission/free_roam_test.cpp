// Free roam: the random start pose, the countdown in real time, slow motion once the time is up,
// the key counter and the pause panel's buttons.
#include <gtest/gtest.h>

#include "mission/FreeRoamController.h"
#include "mission_scene.h"
#include "platform/log.h"

using cb::test::Harness;
using mission_test::object;

namespace {

// Designated initialisers let a test change one knob and keep the rest; the default of 125 s
// exercises both the minutes and the seconds of the clock.
struct RoamOptions {
    float timer = 125;
    int cars = 2;
    int poses = 3;
    int keys = 5;
};

void register_free_roam(cb::World& world, RoamOptions o = {}) {
    world.register_scene("MainMenu", [](cb::World& w) { w.create("MenuStandIn"); });
    // The options are captured by copy because the builder runs later, when the scene loads, and
    // the parameter no longer exists by then.
    world.register_scene("FreeRoam", [o](cb::World& w) {
        auto& c = w.create("FreeRoamController").add<FreeRoamController>();
        for (int i = 0; i < o.cars; ++i) {
            cb::Object& car = w.create("Car" + std::to_string(i));
            // Cars start switched off, so an active one was chosen by the controller.
            car.set_active(false);
            c.cars.emplace_back(&car);
        }
        cb::Object& panel = w.create("pausPanel");
        panel.set_active(false);
        c.pausPanel = &panel;
        auto& timer = w.create("timerText").add<cb::Text>();
        // A text that no countdown would write, so a test can see whether one ever ticked.
        timer.text = "Time: --:--";
        c.timerText = &timer;
        c.keyText = &w.create("keyText").add<cb::Text>();
        c.freemode_timer = o.timer;
        c.totalkeys = o.keys;
        for (int i = 0; i < o.poses; ++i) {
            cb::Object& pose = w.create("Pose" + std::to_string(i));
            // The poses lie at z = 100, 200 and 300, away from the origin where the cars stand, so
            // a match proves that the car was moved.
            pose.set_position({0, 0, 100.0f * static_cast<float>(i + 1)});
            pose.set_rotation(cb::Quat::euler(0, 90.0f * static_cast<float>(i), 0));
            c.revive_Position.emplace_back(&pose);
        }
        for (const char* name : {"Paus", "Resume", "Restart", "Home"})
            cb::test::add_button(w, name).get<cb::Button>()->bind(c, "Button_Click");
    });
}

struct FreeRoam : ::testing::Test {
    Harness h;
    cb::World& w = h.world();
    // Set preferences before this call, because the scene is loaded and run for a frame in here.
    // It may be called again within one test to get back to a fresh free roam scene.
    void start(RoamOptions o = {}) {
        register_free_roam(w, o);
        h.load("FreeRoam");
        h.frames(1);
    }
    std::string text(std::string_view name) { return object(w, name).get<cb::Text>()->text; }
};

TEST_F(FreeRoam, PutsTheStoredBusOnOneOfTheStartPoses) {
    h.prefs().set_int("WeaponNo", 1);
    start();
    cb::Object& car = object(w, "Car1");
    EXPECT_TRUE(car.active_self());
    EXPECT_FALSE(object(w, "Car0").active_self());
    // The pose is random, so the test accepts whichever was taken; with poses 100 apart, the car
    // can match one at most.
    int matches = 0;
    for (int i = 0; i < 3; ++i)
        if (distance(car.position(), object(w, "Pose" + std::to_string(i)).position()) < 1e-3f) ++matches;
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(FreeRoamController::instance.get(), w.find("FreeRoamController")->get<FreeRoamController>());
    EXPECT_EQ(w.time_scale(), 1);
}

TEST_F(FreeRoam, CountsDownFrom125InRealTimeThenSlowsTheGame) {
    start({.timer = 125});
    h.seconds(1.05);
    EXPECT_EQ(text("timerText"), "Time: 02:04");

    ASSERT_TRUE(h.click("Paus"));
    h.seconds(10);
    ASSERT_TRUE(h.click("Resume"));
    // 125 minus 11 whole ticks: one before the pause and ten during it.
    EXPECT_FLOAT_EQ(object(w, "FreeRoamController").get<FreeRoamController>()->freemode_timer, 114)
        << "a pause does not stop the countdown";

    // Bounds the loop to 12000 frames, about 200 s at 60 frames a second and well over the 114 s
    // left, so a countdown that hangs fails at the assertion below instead of looping forever.
    int guard = 0;
    while (text("timerText") != "Time: 00:00" && guard++ < 200 * 60) {
        EXPECT_EQ(w.time_scale(), 1);
        h.frames(1);
    }
    ASSERT_EQ(text("timerText"), "Time: 00:00");
    EXPECT_EQ(w.time_scale(), 1) << "the frame of the last tick still runs at full speed";
    h.frames(1);
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
    h.seconds(3);
    EXPECT_EQ(text("timerText"), "Time: 00:00") << "the countdown has stopped";
}

TEST_F(FreeRoam, ZeroStopsTheCountdownBeforeItTicks) {
    start({.timer = 0});
    // The frame run by start() already finds no time left, so slow motion begins at once and the
    // placeholder text is never replaced.
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
    h.seconds(3);
    EXPECT_EQ(text("timerText"), "Time: --:--");
    EXPECT_FLOAT_EQ(object(w, "FreeRoamController").get<FreeRoamController>()->freemode_timer, 0);
}

TEST_F(FreeRoam, OnceTheTimeIsUpPauseAndResumeEndInSlowMotion) {
    start({.timer = 0});
    ASSERT_TRUE(h.click("Paus"));
    EXPECT_TRUE(object(w, "pausPanel").active_self());
    EXPECT_EQ(w.time_scale(), 0);
    // The click stops the game at once, but the next frame sets 0.2 again: once the time is up,
    // slow motion wins over the pause.
    h.frames(1);
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
    ASSERT_TRUE(h.click("Resume"));
    EXPECT_FALSE(object(w, "pausPanel").active_self());
    h.frames(1);
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
}

TEST_F(FreeRoam, PauseStopsTheGameWhileTimeIsLeft) {
    start();
    ASSERT_TRUE(h.click("Paus"));
    h.frames(3);
    EXPECT_EQ(w.time_scale(), 0);
    EXPECT_TRUE(object(w, "pausPanel").active_self());
}

TEST_F(FreeRoam, KeyCounterShowsCollectedOfTotal) {
    start({.keys = 7});
    EXPECT_EQ(text("keyText"), "Keys: 0/7");
    h.seconds(2);
    EXPECT_EQ(text("keyText"), "Keys: 0/7");
}

TEST_F(FreeRoam, RestartAndHomeLoadInTheBackground) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"Restart", "FreeRoam"}, Case{"Home", "MainMenu"}}) {
        start();
        ASSERT_TRUE(h.click(c.button));
        h.frames(1);
        EXPECT_EQ(w.scene_name(), "FreeRoam") << c.button << ": the old scene runs until the new one is ready";
        h.seconds(1);
        EXPECT_EQ(w.scene_name(), c.scene) << c.button;
    }
}

TEST_F(FreeRoam, ABusIndexOutsideTheListDrivesCarZero) {
    // The scene has two cars, so index 5 is out of range; the controller falls back to car 0 and
    // reports it once.
    h.prefs().set_int("WeaponNo", 5);
    start();
    EXPECT_TRUE(object(w, "Car0").active_self());
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
    EXPECT_TRUE(h.log().contains(cb::LogLevel::error, "WeaponNo"));
}

TEST_F(FreeRoam, NoStartPosesLeavesTheBusWhereTheSceneHasIt) {
    // With an empty list there is no pose to draw: the bus is still switched on, stays at the
    // origin, and one error is logged.
    start({.poses = 0});
    EXPECT_TRUE(object(w, "Car0").active_self());
    EXPECT_EQ(object(w, "Car0").position(), cb::Vec3::zero());
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
}

}  // namespace
