// The free-roam scene as the game builds it: the stored bus on a start pose with the camera,
// traffic and banner on it, the countdown to slow motion, the keys, and the pause panel's way out.
#include <gtest/gtest.h>

#include <string>

#include "mission/FreeRoamController.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/core/host_input.h"
#include "scenes/buses.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::test::Harness;

// Fixture for the free-roam tests. The harness is declared before the world reference because
// members are built in that order and `w` is bound to the world `h` owns. The scenes are
// registered in the constructor, so `start` can load one by name.
struct FreeRoamScene : ::testing::Test {
    Harness h;
    cb::World& w = h.world();

    FreeRoamScene() { citybus::scenes::register_all(w); }

    // Stores the bus number before the load, since the scene picks its driven bus from that key as
    // it is built. Calling it again in one test loads the scene afresh while the preferences and
    // the world live on.
    void start(int bus) {
        h.prefs().set_int("WeaponNo", bus);
        h.load("FreeRoam");
        h.frames(1);
    }
    // Throws instead of returning null, so a missing or hidden object ends the test with its name
    // in the message.
    cb::Object& object(std::string_view name) {
        cb::Object* o = w.find(name);
        if (!o) throw std::runtime_error("no active object " + std::string(name));
        return *o;
    }
    std::string text(std::string_view name) { return object(name).get<cb::Text>()->text; }
    // Counts over the whole event log of the hub, so in a test that loads several scenes only the
    // difference between two calls tells what one action did.
    int ad_events(cb::runtime::AdKind kind, std::string_view action) {
        int n = 0;
        for (const auto& e : cb::runtime::find_ad_network_hub(w)->events()) n += e.kind == kind && e.action == action;
        return n;
    }
};

TEST_F(FreeRoamScene, EveryGarageBusCanBeTheDrivenOne) {
    for (int bus = 0; bus < static_cast<int>(citybus::scenes::kBuses.size()); ++bus) {
        start(bus);
        cb::Object* driven = w.find_with_tag("Player");
        ASSERT_NE(driven, nullptr) << bus;
        EXPECT_EQ(driven->name(), citybus::scenes::kBuses[static_cast<std::size_t>(bus)].title);
        EXPECT_EQ(w.find_all_with_tag("Player").size(), 1u) << "only the stored bus is out";
        int poses = 0;
        // Counts how many of the four start poses lie within half a unit of the bus. A sum of 1
        // means it stands on a pose, and on one only; 0 would mean it was put elsewhere.
        for (int i = 0; i < 4; ++i)
            poses += distance(driven->position(), object("revive_Position_" + std::to_string(i)).position()) < 0.5f;
        EXPECT_EQ(poses, 1) << bus;
        EXPECT_FALSE(driven->get<cb::VehicleController>()->fuelConsumption);
        EXPECT_EQ(object("TrafficSpawner").parent(), driven) << "the traffic rides on the driven bus";
        EXPECT_EQ(cb::VehicleCamera::instance->playerCar.get(), driven);
    }
}

TEST_F(FreeRoamScene, StartsAtFullSpeedWithTheTopBannerAndNoKeys) {
    start(0);
    EXPECT_EQ(w.time_scale(), 1);
    EXPECT_EQ(ad_events(cb::runtime::AdKind::banner, "show"), 1);
    EXPECT_EQ(text("keyText"), "Keys: 0/6");
}

TEST_F(FreeRoamScene, CountsThreeMinutesDownThenRunsInSlowMotion) {
    start(0);
    // The extra 0.05 s keeps each reading clear of the moment a second changes: 1.05 s shows
    // 02:59, 179.05 s shows 00:01 and 180.05 s shows 00:00.
    h.seconds(1.05);
    EXPECT_EQ(text("timerText"), "Time: 02:59");
    h.seconds(178);
    EXPECT_EQ(text("timerText"), "Time: 00:01");
    EXPECT_EQ(w.time_scale(), 1);
    h.seconds(1);
    EXPECT_EQ(text("timerText"), "Time: 00:00");
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
    // Five more seconds at zero show that the clock does not run below 00:00 and that the slow
    // motion is not applied a second time.
    h.seconds(5);
    EXPECT_EQ(text("timerText"), "Time: 00:00");
    EXPECT_DOUBLE_EQ(w.time_scale(), 0.2);
}

TEST_F(FreeRoamScene, DrivingThroughAKeyCollectsItOnce) {
    start(0);
    cb::Object& bus = *w.find_with_tag("Player");
    cb::Object& key = *object("Keys").find_child("Key");
    // The bus is put on the key rather than driven there; the frames that follow let the scene
    // notice the contact and rewrite the text.
    bus.set_position(key.position());
    h.frames(5);
    EXPECT_EQ(text("keyText"), "Keys: 1/6");
    EXPECT_FALSE(key.active_self());
    // The bus still stands where the key was, so a key that could be collected again would raise
    // the count here.
    h.frames(30);
    EXPECT_EQ(text("keyText"), "Keys: 1/6");

    // From here on `bus` and `key` are not used, as they belong to the run that the restart
    // replaces; `text` looks its object up anew.
    ASSERT_TRUE(h.click("Paus"));
    ASSERT_TRUE(h.click("Restart"));
    h.seconds(1.5);
    EXPECT_EQ(text("keyText"), "Keys: 0/6") << "a new run starts with no keys";
}

TEST_F(FreeRoamScene, PauseRestartAndHome) {
    struct Case {
        const char* button;
        const char* scene;
    };
    // Both cases run in one world, so the second starts from the menu the first one ended in, with
    // the earlier ad events still in the log.
    for (const Case c : {Case{"Restart", "FreeRoam"}, Case{"Home", "MainMenu"}}) {
        start(1);
        h.seconds(5.5);  // the interstitials have loaded, and the one the last case showed has closed
        ASSERT_TRUE(h.click("Paus")) << c.button;
        EXPECT_EQ(w.time_scale(), 0);
        EXPECT_TRUE(object("pausPanel").active_self());
        // The pause shows an interstitial over the panel; its buttons can be pressed once it closes.
        EXPECT_FALSE(h.click(c.button)) << "under the interstitial";
        // The time scale is 0 during this wait, yet the interstitial closes, so its length does
        // not depend on the game's clock.
        h.seconds(5.5);
        // Taken after the pause has shown its own interstitial, so the one added below can only
        // come from the button.
        const int interstitials = ad_events(cb::runtime::AdKind::interstitial, "show");
        ASSERT_TRUE(h.click(c.button));
        EXPECT_EQ(ad_events(cb::runtime::AdKind::interstitial, "show"), interstitials + 1) << c.button;
        h.frames(1);
        EXPECT_EQ(w.scene_name(), "FreeRoam") << c.button << ": the scene runs on while the next one loads";
        h.seconds(1.5);
        EXPECT_EQ(w.scene_name(), c.scene) << c.button;
    }
}

TEST_F(FreeRoamScene, ResumeHidesThePausePanelAndDrivesOn) {
    start(0);
    // No wait comes before the pause here, unlike in the restart and home test, so no interstitial
    // covers the panel and Resume reacts at once.
    ASSERT_TRUE(h.click("Paus"));
    ASSERT_TRUE(h.click("Resume"));
    EXPECT_EQ(w.time_scale(), 1);
    // The lookup by name passes over inactive objects, so null is what a hidden panel gives.
    EXPECT_EQ(w.find("pausPanel"), nullptr);
}

}  // namespace

namespace {

// Holding P paints cones and shrubs on the road where the pointer points; without P nothing is
// painted, and the example's templates stay hidden.
TEST_F(FreeRoamScene, HoldingPPaintsMeshesWhereThePointerPoints) {
    start(0);
    // Counts afresh at each call, and only what is active in the hierarchy, which leaves hidden
    // objects out of the number.
    auto painted = [&] {
        int n = 0;
        for (cb::Object* o : w.objects())
            if ((o->name() == "PaintedCone" || o->name() == "PaintedShrub") && o->active_in_hierarchy()) ++n;
        return n;
    };
    cb::HostInput input(w);
    input.set_pointer({640, 300}, false);  // a little below the middle of the screen: the road ahead
    // A second with the pointer in place but no key held shows that pointing alone paints nothing.
    h.seconds(1);
    EXPECT_EQ(painted(), 0);
    input.press(cb::Key::p);
    h.frames(1);
    // One frame is enough for the first stroke, which lays seven meshes; the checks below count in
    // strokes of seven.
    const int first_stroke = painted();
    EXPECT_EQ(first_stroke, 7);
    h.seconds(0.5);
    input.release(cb::Key::p);
    // Whole strokes by integer division; the remainder check after it makes the division exact. 21
    // meshes are 3 strokes with remainder 0, while 20 would give 2 with remainder 6 and fail.
    const int strokes = painted() / 7;
    EXPECT_EQ(painted() % 7, 0);
    EXPECT_GE(strokes, 2);
    EXPECT_LE(strokes, 3) << "one stroke per 0.2 s and a frame";
    h.seconds(1);
    EXPECT_EQ(painted(), strokes * 7) << "nothing more once P is let go";
}

}  // namespace
