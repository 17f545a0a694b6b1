// The autopilot on the game's city: it drives the bus by its own input along the lanes to a stop
// marker and stands on it facing the marker's way, so that the arrival detector confirms the stop;
// it brakes for a car ahead; and it fails, naming the cause, when there is nothing to drive to or
// the bus does not get there in time.
#include "app/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drive_scene.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "support/harness.h"

namespace {

using autopilot_test::DriveScene;
using autopilot_test::RoadSpot;
using citybus::app::DriveResult;
using citybus::app::DriveTarget;

struct Autopilot : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    void start(const DriveScene& scene) {
        autopilot_test::register_drive_scene(w, scene);
        h.load("DriveTest");
        h.frames(30);  // the bus settles on its wheels
    }
    DriveResult drive(DriveTarget target = DriveTarget::pickup) {
        return citybus::app::drive_to(w, target, [&] {
            h.frames(1);
            return true;
        });
    }
    cb::Object& bus() { return *w.find("Bus"); }
};

struct Case {
    const char* what;
    RoadSpot bus;
    RoadSpot marker;
};

TEST_F(Autopilot, StopsOnTheMarkerAlignedAndAtRestSoThatTheDetectorOpensTheDoor) {
    const Case cases[] = {
        {"straight on, over a junction", {true, 0, 1, 0.3f}, {true, 1, 1, 0.5f}},
        {"a right turn", {true, 0, 1, 0.3f}, {false, 1, 0, 0.5f, true}},
        {"a left turn", {true, 0, 1, 0.3f}, {false, 1, 1, 0.6f}},
        {"behind the bus: round the block", {true, 1, 2, 0.8f}, {true, 1, 2, 0.55f}},
        {"the far side of the city, facing back", {false, 0, 0, 0.5f}, {true, 3, 4, 0.5f, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({.bus = c.bus, .marker = c.marker});
        cb::Ref<cb::Object> marker = w.find_with_tag("FrontTrigger");
        const DriveResult r = drive();
        ASSERT_TRUE(r.arrived) << r.error;
        EXPECT_GT(r.route_length, 0);
        auto* vehicle = bus().get<cb::VehicleController>();
        EXPECT_LT(vehicle->speed(), 0.5f);
        EXPECT_FALSE(vehicle->external_input) << "the player's controls drive again";
        const cb::Vec3 off = marker->position() - bus().position();
        EXPECT_LT(std::hypot(off.x, off.z), 1.5f);
        EXPECT_GT(dot(bus().forward(), marker->forward()), std::cos(12 * cb::kDegToRad));

        h.frames(110);  // the detector's bar fills by 0.01 a frame while the bus stands on the marker
        EXPECT_FALSE(marker) << "the detector confirmed the stop and removed the marker";
        EXPECT_TRUE(RayCastControllerScript::instance->PassengerCanMove);
    }
}

TEST_F(Autopilot, BrakesForACarStandingAheadAndReportsBeingHeldUp) {
    start({.bus = {true, 0, 1, 0.2f}, .marker = RoadSpot{true, 1, 1, 0.5f}});
    // A car standing on the bus's lane 40 m ahead, facing the same way.
    cb::Object& car = w.create("TrafficCar");
    car.set_tag("TrafficCar");
    car.set_position(bus().position() + bus().forward() * 40);
    car.set_rotation(bus().rotation());
    auto& body = car.add<cb::Rigidbody>();
    body.kinematic = true;
    auto& box = car.add<cb::BoxCollider>();
    box.size = {1.8f, 1.5f, 4.5f};
    box.center = {0, 0.75f, 0};

    const DriveResult r = drive();
    EXPECT_FALSE(r.arrived);
    EXPECT_NE(r.error.find("did not reach the pick-up stop marker"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("held up by traffic"), std::string::npos) << r.error;
    const float gap = distance(car.position(), bus().position());
    EXPECT_GT(gap, 9.0f) << "stopped short of the car";
    EXPECT_LT(gap, 16.0f) << "but drove up to it";
    EXPECT_LT(bus().get<cb::VehicleController>()->speed(), 0.5f);
}

TEST_F(Autopilot, FailsWithTheCauseWhenThereIsNoTargetOrNoWayThere) {
    struct FailCase {
        const char* what;
        DriveScene scene;
        DriveTarget target;
        const char* error;
        std::optional<cb::Vec3> marker_at = std::nullopt;
    };
    const FailCase cases[] = {
        {"no pick-up marker",
         {.marker = std::nullopt},
         DriveTarget::pickup,
         "no pick-up stop marker (tag \"FrontTrigger\")"},
        {"a pick-up marker but no drop-off", {}, DriveTarget::dropoff, "no drop-off stop marker (tag \"OutTrigger\")"},
        {"no station", {}, DriveTarget::fuel, "no fuel station (tag \"FuelStation\")"},
        {"a marker inside a block", {}, DriveTarget::pickup, "lies off the roads", cb::Vec3{-75, 0, -25}},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.scene);
        if (c.marker_at) w.find_with_tag("FrontTrigger")->set_position(*c.marker_at);
        const cb::Vec3 before = bus().position();
        const DriveResult r = drive(c.target);
        EXPECT_FALSE(r.arrived);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_LT(distance(before, bus().position()), 0.1f) << "the bus did not move";
    }
}

TEST_F(Autopilot, GivesUpWhenTheRoadIsBlockedForLongerThanItsBudget) {
    start({.bus = {true, 0, 1, 0.2f}, .marker = RoadSpot{true, 0, 1, 0.8f}});
    // A wall across the road between the bus and the marker.
    cb::Object& wall = w.create("Wall");
    wall.set_position(bus().position() + bus().forward() * 12 + cb::Vec3{0, 1.5f, 0});
    wall.set_rotation(bus().rotation());
    wall.add<cb::BoxCollider>().size = {12, 3, 1};

    const DriveResult r = drive();
    EXPECT_FALSE(r.arrived);
    EXPECT_NE(r.error.find("did not reach the pick-up stop marker within"), std::string::npos) << r.error;
    EXPECT_GT(r.seconds, 30) << "the budget is at least half a minute of game time";
    EXPECT_FALSE(bus().get<cb::VehicleController>()->external_input);
}

// A fuel station's bay as the mission scene lays it out: beside the kerb lane, its trigger toward
// the pavement.
cb::Object& station(cb::World& w, const citybus::scenes::City& city, const RoadSpot& at, const char* name) {
    const citybus::scenes::KerbSpot k = autopilot_test::kerb(city, at);
    cb::Object& o = w.create(name);
    o.set_tag("FuelStation");
    o.set_position(k.position + k.kerb_side * 1.5f);
    o.set_euler_angles({0, k.heading, 0});
    auto& trigger = o.add<cb::BoxCollider>();
    trigger.trigger = true;
    trigger.size = {2, 4, 14};
    trigger.center = {1.5f, 2, 0};
    return o;
}

TEST_F(Autopilot, DrivesToTheNearestFuelStationOverTheRoadsWhicheverIsFoundFirst) {
    // The far station lies straight on, round the next junction; the near one just ahead.
    for (const bool near_first : {true, false}) {
        SCOPED_TRACE(near_first ? "near one first" : "far one first");
        start({.bus = {true, 0, 1, 0.2f}, .marker = std::nullopt});
        citybus::scenes::City city;  // the scene's city, for its kerb spots
        city.roads = cb::road_grid(city.plan.origin, city.plan.columns, city.plan.rows, city.plan.block);
        const RoadSpot near{true, 0, 1, 0.7f}, far{true, 2, 1, 0.5f};
        cb::Object& first = station(w, city, near_first ? near : far, "First");
        cb::Object& second = station(w, city, near_first ? far : near, "Second");
        h.frames(1);
        const cb::Vec3 goal = (near_first ? first : second).position();
        const DriveResult r = drive(DriveTarget::fuel);
        ASSERT_TRUE(r.arrived) << r.error;
        EXPECT_LT(r.route_length, 60);
        const cb::Vec3 off = goal - bus().position();
        EXPECT_LT(std::hypot(off.x, off.z), 8.0f) << "stands in the near station's bay";
    }
}

}  // namespace
