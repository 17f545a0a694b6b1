// The mission scene as the game builds it: each level's points and the stored bus, every stop on
// a kerb lane of the city, a mission played from the pick-up to the paid result, a station that
// sells fuel, the pause panel's buttons, and the two ways a mission fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "mission/FuelSystem.h"
#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/core/host_input.h"
#include "scenes/buses.h"
#include "scenes/driving.h"
#include "scenes/mission_scene.h"
#include "scenes/scenes.h"
#include "support/harness.h"
#include "world/RayCastControllerScript.h"

namespace {

using cb::Object;
using cb::Vec3;
using citybus::scenes::kBuses;

// Drops the height, so points at different levels compare by where they stand on the map: a bus
// body above a marker on the road still counts as being on it.
float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Degrees between two directions on the ground plane.
float heading_difference(Vec3 a, Vec3 b) {
    // Both angles are measured from the z axis, and the remainder wraps their difference into half
    // a turn either way. Headings of 179 and -179 degrees differ by 358 before the wrap and by 2
    // after it, so the result lies between 0 and 180.
    const float d = std::atan2(a.x, a.z) - std::atan2(b.x, b.z);
    return std::abs(std::remainder(d, 2 * std::numbers::pi_v<float>)) * cb::kRadToDeg;
}

// The fixture shared by the scene tests. Each test gets its own harness, and with it its own world
// and preferences, but the static flags of the mission scripts outlive both, which is why start()
// and some tests set them by hand. The world reference is initialised from the harness, so it has
// to stay declared after it.
struct MissionScene : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    // The scenes have to be registered before start() can load one by its name.
    MissionScene() { citybus::scenes::register_all(w); }

    // Writes the stored choices first and loads afterwards, because the mission takes its level,
    // bus and coins from the preferences. isWin is static, so a win in an earlier mission would
    // otherwise still read as true here. The one frame at the end lets the scene settle into its
    // first playable state, with one bus out.
    void start(int level, int bus = 0, int coins = 0) {
        GamePlayController::isWin = false;
        h.prefs().set_int("Level", level);
        h.prefs().set_int("WeaponNo", bus);
        h.prefs().set_int("TotalCoins", coins);
        h.load("Scene_01");
        h.frames(1);
    }
    GamePlayController& mission() {
        GamePlayController* c = GamePlayController::instance.get();
        // Throwing ends the test with a readable message, where following a null pointer would
        // bring down the whole test program. Call mission() again after a new load, since a
        // reference kept from before belongs to the earlier scene.
        if (!c) throw std::runtime_error("no mission controller");
        return *c;
    }
    // Any object of the scene, active or not.
    Object& named(std::string_view name) {
        // Walks the whole object list and returns the first match, so a name used more than once
        // gives whichever object comes first. Hidden panels are found too, which is what lets a
        // test check that one is not showing.
        for (Object* o : w.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    Object& bus() {
        // The buses share one tag and only the stored one is active, so the tag lookup gives the
        // bus being played. It is looked up on each call and therefore follows a reload.
        Object* b = w.find_with_tag("Player");
        if (!b) throw std::runtime_error("no active bus");
        return *b;
    }
    cb::VehicleController& vehicle() { return *bus().get<cb::VehicleController>(); }
    std::vector<Object*> active_tagged(std::string_view tag) { return w.find_all_with_tag(tag); }
    const std::string& text(std::string_view name) { return named(name).get<cb::Text>()->text; }

    // As the simulator's place-bus does: on the target's spot, at rest, facing its way.
    void place_bus_on(const Object& target) {
        Object& b = bus();
        const Vec3 p = target.position();
        // Keeps the bus's own height and takes only the target's turn about the vertical axis, so
        // the bus is neither sunk into the road nor tilted. The velocities are cleared below
        // because a bus still rolling would leave the spot again, and the closing frame lets the
        // scene see the new pose.
        b.set_position({p.x, b.position().y, p.z});
        b.set_rotation(cb::Quat::euler(0, target.euler_angles().y, 0));
        if (auto* body = b.get<cb::Rigidbody>()) {
            body->set_velocity({});
            body->set_angular_velocity({});
        }
        h.frames(1);
    }
    template <class F>
    bool run_until(F done, double limit) {
        return h.run_until(done, limit);
    }
    // The nearest traffic lane to `p`, and its driving direction there.
    struct NearestLane {
        // Starts at infinity so that the first lane measured becomes the best one. If no lane
        // qualifies it stays infinite, and the tests that want a stop close to a lane fail.
        float distance = std::numeric_limits<float>::infinity();
        Vec3 direction;
    };
    NearestLane nearest_lane(Vec3 p) {
        NearestLane best;
        const auto* graph = w.find_component<cb::LaneGraph>();
        if (!graph) throw std::runtime_error("no lanes");
        for (const auto& lane : graph->lanes) {
            // Lanes that belong to a junction are passed over, so a stop is measured against the
            // lanes along the streets.
            if (lane.junction >= 0) continue;
            const float d = cb::distance_to_lane(lane, p);
            if (d < best.distance) {
                best.distance = d;
                float along = 0;
                float closest = std::numeric_limits<float>::infinity();
                // Samples the lane every half metre to find how far along it the point lies, and
                // takes the driving direction there, which matters on a lane that bends. This
                // slower walk runs only for a lane that beats the best so far.
                for (float s = 0; s <= cb::lane_length(lane); s += 0.5f)
                    if (const float e = cb::distance(cb::lane_point(lane, s), p); e < closest) {
                        closest = e;
                        along = s;
                    }
                best.direction = cb::lane_direction(lane, along);
            }
        }
        return best;
    }
};

// ---------------------------------------------------------------------------------------------
// What each level shows

TEST_F(MissionScene, EachLevelShowsItsPointsAndTheStoredBusAtItsStart) {
    // Levels 0 to 2 are the fixed ones; 3 draws random points (two seeds' worth of draws).
    for (const int level : {0, 1, 2, 3, 3}) {
        for (int b = 0; b < static_cast<int>(kBuses.size()); ++b) {
            SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(b));
            start(level, b);
            GamePlayController& m = mission();
            ASSERT_EQ(m.Buses.size(), kBuses.size());
            const std::vector<Object*> buses = active_tagged("Player");
            ASSERT_EQ(buses.size(), 1u) << "only the stored bus is out";
            EXPECT_EQ(buses.front(), m.Buses[static_cast<std::size_t>(b)].get());
            // Start poses and pick-up points share their indexes. A fixed level uses its own
            // number, so level 2 starts at pose 2, while a random level starts at the pose that
            // belongs to the pick-up it drew.
            const int start_index = level < 3 ? level : m.Random_PickValue;
            EXPECT_LT(
                ground_distance(bus().position(), m.spawnPoint[static_cast<std::size_t>(start_index)]->position()),
                0.5f);
            EXPECT_FALSE(bus().get<cb::Rigidbody>()->kinematic);
            EXPECT_TRUE(vehicle().fuelConsumption);
            const auto& traits = citybus::scenes::kBusTraits[static_cast<std::size_t>(b)];
            EXPECT_FLOAT_EQ(vehicle().fuelTankCapacity, traits.tank);
            // A tolerance is allowed because fuel consumption is on and a frame has already run
            // since the tank was filled.
            EXPECT_NEAR(vehicle().fuelTank, traits.tank * citybus::scenes::kMissionFuelShare, 0.1f);
            EXPECT_FLOAT_EQ(vehicle().maxspeed, traits.top_speed);
            EXPECT_FLOAT_EQ(vehicle().tyreGrip, traits.grip);
            // As a child of the bus the spawner travels with it, so traffic is made around the
            // player wherever the bus goes.
            EXPECT_EQ(w.find("TrafficSpawner")->parent(), &bus());

            for (std::size_t i = 0; i < m.Levels.size(); ++i)
                EXPECT_EQ(m.Levels[i]->active_self(), static_cast<int>(i) == level) << "level object " << i;
            // On the fixed levels no random pick-up point may be active, whatever value the index
            // holds. From level 3 on, exactly the drawn one is.
            for (std::size_t i = 0; i < m.PickPoint.size(); ++i)
                EXPECT_EQ(m.PickPoint[i]->active_self(), level >= 3 && static_cast<int>(i) == m.Random_PickValue);
            const std::vector<Object*> pick_markers = active_tagged("FrontTrigger");
            ASSERT_EQ(pick_markers.size(), 1u) << "one pick-up stop to drive to";
            EXPECT_TRUE(active_tagged("OutTrigger").empty()) << "the drop-off waits for the passengers";
            ASSERT_NE(PassengerController::instance.get(), nullptr);
            const PassengerController& group = *PassengerController::instance;
            EXPECT_EQ(pick_markers.front()->parent(), &group.object());
            EXPECT_GE(group.TotolPassenger, 2);
            EXPECT_LE(group.TotolPassenger, 4);
            int waiting = 0;
            // Adds one for each active figure. The sum has to equal the party's size, so any
            // further figure in the array must be hidden.
            for (const auto& a : group.Passenger_Array) waiting += a->object().active_self();
            EXPECT_EQ(waiting, group.TotolPassenger);
            if (level >= 3) {
                EXPECT_EQ(m.OutPoint.get(), m.DropPoint[static_cast<std::size_t>(m.Random_DropValue)].get());
                // The two draws must not land on the same index, or the trip would end where it
                // began.
                EXPECT_NE(m.Random_DropValue, m.Random_PickValue);
            } else {
                EXPECT_EQ(group.OutPoint->parent(), m.Levels[static_cast<std::size_t>(level)].get());
            }
        }
    }
}

TEST_F(MissionScene, EveryStopLiesOnAKerbLaneFacingAlongItWithItsPeopleOnThePavement) {
    start(0);
    int pick = 0;
    int drop = 0;
    // Goes through the objects themselves and not through the active tags, because only one
    // pick-up and no drop-off is active at the start. This way the stops of the other levels and
    // the undrawn random points are checked as well.
    for (Object* o : w.objects()) {
        const bool is_pick = o->tag() == "FrontTrigger";
        if (!is_pick && o->tag() != "OutTrigger") continue;
        (is_pick ? pick : drop) += 1;
        SCOPED_TRACE(o->parent()->name());
        const NearestLane lane = nearest_lane(o->position());
        EXPECT_LT(lane.distance, 0.3f) << "on the lane the autopilot drives";
        EXPECT_LT(heading_difference(o->forward(), lane.direction), 2.0f) << "facing the way the lane runs";
        // The lane's right-hand side is the kerb: that is where the passengers stand and leave.
        const Vec3 kerb{lane.direction.z, 0, -lane.direction.x};
        Object* point = o->parent();
        if (is_pick) {
            for (int k = 0; k < 6; ++k) {
                const Object& figure = *point->find_child("Passenger" + std::to_string(k));
                // The dot product leaves only the sideways offset from the marker, positive
                // towards the kerb, and ignores how far along the lane the figure stands. For a
                // lane running along +z the kerb direction is (1, 0, 0), so a figure 4 m to the
                // right and 2 m behind gives 4, inside the band of 3.5 to 5.2.
                const float side = cb::dot(figure.position() - o->position(), kerb);
                EXPECT_GT(side, 3.5f) << "on the pavement, beside the door";
                EXPECT_LT(side, 5.2f) << "before the building line";
            }
        } else {
            const float side = cb::dot(point->find_child("LeavingSpot")->position() - o->position(), kerb);
            EXPECT_GT(side, 3.0f);
        }
    }
    // The counts also keep the loop honest: with a wrong tag it would check nothing and pass.
    EXPECT_EQ(pick, 3 + 6) << "three fixed levels and six random pick-up points";
    EXPECT_EQ(drop, 3 + 6);
    // Each start pose stands on its pick-up point's lane, behind the marker, facing it.
    GamePlayController& m = mission();
    ASSERT_EQ(m.spawnPoint.size(), m.PickPoint.size());
    for (std::size_t i = 0; i < m.spawnPoint.size(); ++i) {
        const Object& start_pose = *m.spawnPoint[i];
        const Object& marker = *m.PickPoint[i]->find_child("PickMarker");
        EXPECT_LT(nearest_lane(start_pose.position()).distance, 0.3f);
        // Points from the start pose to the marker. A start placed beyond its marker would show a
        // difference near 180 degrees here, so the small limit checks both the facing and the
        // order along the lane.
        const Vec3 ahead = marker.position() - start_pose.position();
        EXPECT_LT(heading_difference(start_pose.forward(), ahead), 2.0f) << "start " << i;
    }
    int stations = 0;
    for (Object* o : w.objects())
        if (o->tag() == "FuelStation") {
            ++stations;
            const float off = nearest_lane(o->position()).distance;
            // The band keeps a station clear of the lane's centre line and still within easy reach
            // of it. A bus that merely follows the lane should not be offered fuel, which a later
            // test checks from 1.5 m away.
            EXPECT_GT(off, 1.0f) << o->name() << ": a forecourt beside the lane";
            EXPECT_LT(off, 2.0f) << o->name();
        }
    EXPECT_GE(stations, 2);
}

// ---------------------------------------------------------------------------------------------
// A mission from start to result

TEST_F(MissionScene, AMissionIsPlayedFromThePickUpToThePaidResult) {
    // One fixed level and one with random points, because the two kinds are paid at different
    // rates and store a different next level.
    for (const int level : {0, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The flag is static and start() resets only isWin. Left true by the boarding of an
        // earlier mission, it would end the wait for this group before anyone has boarded.
        PassengerController::CanOutPoint_Enable = false;
        // The balance starts at 500 so that the result shows the reward being added to the coins
        // and not replacing them.
        start(level, 2, 500);
        const PassengerController& group = *PassengerController::instance;
        const int size = group.TotolPassenger;
        const std::string of_size = "/" + std::to_string(size);
        EXPECT_EQ(text("ObjectiveText"), "Pick up passengers at the stop");
        EXPECT_EQ(text("PassengerCount"), "PASSENGERS 0" + of_size);

        place_bus_on(*active_tagged("FrontTrigger").front());
        Object& door = *bus().find_child("PassengerDoor");
        // A copy of the shut position, taken before the door has had time to open, to measure the
        // slide against.
        const Vec3 closed = door.local_position();
        ASSERT_TRUE(run_until([&] { return door.get<cb::Animator>()->get_integer("GateOpen") == 1; }, 3));
        h.seconds(0.5);
        EXPECT_GT(door.local_position().z - closed.z, 0.5f) << "the open door is seen sliding";
        EXPECT_EQ(text("ObjectiveText"), "Passengers boarding");
        ASSERT_TRUE(run_until([&] { return PassengerController::CanOutPoint_Enable; }, 20)) << "the group boards";
        EXPECT_TRUE(named("BusControls").active_self()) << "the bus is given back";
        // Gives the texts and the guide line time to take up the finished boarding before they are
        // read.
        h.frames(2);
        EXPECT_EQ(text("ObjectiveText"), "Take them to the drop-off");
        EXPECT_EQ(text("PassengerCount"), "PASSENGERS " + std::to_string(size) + of_size);
        const std::vector<Object*> drop_markers = active_tagged("OutTrigger");
        ASSERT_EQ(drop_markers.size(), 1u);
        const auto* line = named("GuideLine").get<cb::LineRenderer>();
        EXPECT_TRUE(line->enabled()) << "the guide shows the way";
        ASSERT_GE(line->points.size(), 2u);
        EXPECT_LT(ground_distance(line->points.back(), drop_markers.front()->position()), 1.0f);

        place_bus_on(*drop_markers.front());
        // Waits for the count to drop by exactly one, for example from 3/3 to 2/3, which shows
        // that the passengers leave one by one. Waiting only for zero would also accept a count
        // that falls in a single step.
        ASSERT_TRUE(
            run_until([&] { return text("PassengerCount") == "PASSENGERS " + std::to_string(size - 1) + of_size; }, 5))
            << "the first one gets off";
        EXPECT_EQ(text("ObjectiveText"), "Passengers getting off");
        ASSERT_TRUE(run_until([&] { return GamePlayController::isWin; }, 20)) << "the passengers leave";
        h.frames(1);
        EXPECT_EQ(text("ObjectiveText"), "Mission complete");
        EXPECT_EQ(text("PassengerCount"), "PASSENGERS 0" + of_size);
        ASSERT_TRUE(run_until([&] { return named("CompletePanel").active_self(); }, 3));
        // The reward is a whole-number division by the whole seconds played, so a quicker trip
        // pays more: 40 seconds give 27500 on a fixed level and 43750 on a random one. The check
        // for more than zero guards that division. The timer is read once the panel is up, so the
        // test relies on its whole seconds not having moved since the reward was worked out.
        const int seconds = static_cast<int>(mission().stuntmode_timer);
        ASSERT_GT(seconds, 0);
        const int reward = (level < 3 ? 1100000 : 1750000) / seconds;
        EXPECT_EQ(h.prefs().get_int("TotalCoins"), 500 + reward);
        EXPECT_EQ(named("TotalCoins_winpanel").get<cb::Text>()->text, std::to_string(reward));
        EXPECT_EQ(named("TotalPassenger").get<cb::Text>()->text, std::to_string(size));
        // Winning level 0 stores 1, while winning level 3 stores 3 again, so play goes on with
        // random points.
        EXPECT_EQ(h.prefs().get_int("Level"), level < 3 ? level + 1 : 3);
        EXPECT_TRUE(named("TotalTextPanel").active_self());
        EXPECT_FALSE(named("failPanel").active_self());
        EXPECT_TRUE(h.click("Next"));
        h.frames(1);
        EXPECT_EQ(w.scene_name(), "MainMenu");
    }
}

TEST_F(MissionScene, AStationSellsFuelForCoinsUntilTheTankIsFull) {
    start(0, 0, 5000);
    Object& station = *active_tagged("FuelStation").front();
    place_bus_on(station);
    ASSERT_TRUE(run_until([&] { return named("FuelPopup").active_self(); }, 3)) << "a slow bus is offered fuel";
    EXPECT_TRUE(bus().get<cb::Rigidbody>()->kinematic) << "held at the pump";
    // Read while the bus is held and before OK is pressed, so it is the level from which both the
    // litres and the price are counted.
    const float before = vehicle().fuelTank;
    // Every active station pours while the refuelling lasts: 2 litres and 3 coins (at 60 frames a
    // second) a frame's worth each.
    const auto pouring = static_cast<float>(active_tagged("FuelStation").size());
    // At least two stations must be active, otherwise the test could not tell pouring by each
    // station from pouring by one.
    ASSERT_GE(pouring, 2);
    ASSERT_TRUE(h.click("FuelOkButton"));
    h.seconds(1);
    EXPECT_NEAR(vehicle().fuelTank - before, 2 * pouring, 0.3f);
    // Three coins a frame make 180 a second for each station. With two stations the balance falls
    // by 360, from 5000 to about 4640, and the tolerance of 20 covers a few frames either way. The
    // tank gains about 4 litres in that second.
    EXPECT_NEAR(h.prefs().get_int("TotalCoins"), 5000 - 180 * pouring, 10 * pouring);
    // The button is locked while fuel is pouring, so a second press cannot start another sale on
    // top of the first.
    EXPECT_FALSE(named("FuelOkButton").get<cb::Button>()->interactable);

    ASSERT_TRUE(run_until([&] { return !station.active_self(); }, 15)) << "the full tank retires the station";
    EXPECT_NEAR(vehicle().fuelTank, vehicle().fuelTankCapacity, 0.1f);
    EXPECT_FALSE(named("FuelPopup").active_self());
    EXPECT_FALSE(bus().get<cb::Rigidbody>()->kinematic);
    EXPECT_FALSE(mission().isFuelTrigger);
    const int paid = 5000 - h.prefs().get_int("TotalCoins");
    // Each station gives 2 litres and takes 180 coins a second, so the price is 90 coins a litre
    // however many are pouring. The first bus starts with about 20 of its 40 litres, which makes
    // some 1800 coins, well within the 5000 it was given.
    EXPECT_NEAR(paid, (vehicle().fuelTankCapacity - before) * 90, 150)
        << "about 90 coins a litre at 60 frames a second";
}

TEST_F(MissionScene, ABusStandingInTheLaneBesideAStationIsNotOfferedFuel) {
    start(0, 0, 5000);
    Object& station = *active_tagged("FuelStation").front();
    // A station lies on the kerb side of its lane, so 1.5 m to its left is back on the lane. The
    // next check confirms that before the bus is put there.
    const Vec3 lane_spot = station.position() - station.right() * 1.5f;
    ASSERT_LT(nearest_lane(lane_spot).distance, 0.3f);
    Object& b = bus();
    b.set_position({lane_spot.x, b.position().y, lane_spot.z});
    b.set_rotation(station.rotation());
    // As long as the other station tests allow for the pop-up to come, so its absence here means
    // that none is offered.
    h.seconds(3);
    EXPECT_FALSE(named("FuelPopup").active_self());
    EXPECT_FALSE(b.get<cb::Rigidbody>()->kinematic);
}

TEST_F(MissionScene, CancellingAtAStationClosesThePopUpAndGivesTheBusBack) {
    start(1, 0, 5000);
    place_bus_on(*active_tagged("FuelStation").front());
    ASSERT_TRUE(run_until([&] { return named("FuelPopup").active_self(); }, 3));
    ASSERT_TRUE(h.click("FuelCancel"));
    EXPECT_FALSE(named("FuelPopup").active_self());
    EXPECT_FALSE(bus().get<cb::Rigidbody>()->kinematic);
    // A second in which a running sale would have taken coins; the balance has to stay untouched.
    h.seconds(1);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 5000);
}

TEST_F(MissionScene, AfterCancelABusThatDrivesOffAndComesBackIsOfferedFuelAgain) {
    start(1, 0, 5000);
    Object& station = *active_tagged("FuelStation").front();
    // The test follows the station's own trigger: it is off after a cancel and comes on again when
    // the bus has gone.
    auto* trigger = station.get<cb::BoxCollider>();
    place_bus_on(station);
    ASSERT_TRUE(run_until([&] { return named("FuelPopup").active_self(); }, 3));
    ASSERT_TRUE(h.click("FuelCancel"));
    // Longer than the 3 seconds within which the first offer has to come, so a repeated offer
    // would have shown by now.
    h.seconds(4);
    EXPECT_FALSE(named("FuelPopup").active_self()) << "standing there, the bus is not asked again";
    EXPECT_FALSE(bus().get<cb::Rigidbody>()->kinematic);

    // Off it goes with the up key, out of the lay-by.
    cb::HostInput input(w);
    input.press(cb::Key::up);
    ASSERT_TRUE(run_until([&] { return trigger->enabled(); }, 8)) << "the station is armed once the bus has left it";
    input.release(cb::Key::up);
    // The trigger must come back only when the bus is well away, or the pop-up would open again
    // while the bus is still pulling out.
    EXPECT_GT(ground_distance(bus().position(), station.position()), 5);
    EXPECT_FALSE(named("FuelPopup").active_self());

    place_bus_on(station);
    EXPECT_TRUE(run_until([&] { return named("FuelPopup").active_self(); }, 3)) << "offered fuel again";
    EXPECT_TRUE(bus().get<cb::Rigidbody>()->kinematic);
}

// ---------------------------------------------------------------------------------------------
// The door

TEST_F(MissionScene, WithTheDoorOpenNoKeyDrivesTheBus) {
    start(0);
    const RayCastControllerScript& detector = *RayCastControllerScript::instance;
    place_bus_on(*active_tagged("FrontTrigger").front());
    ASSERT_TRUE(run_until([&] { return detector.PassengerCanMove; }, 3)) << "the door opens on the marker";
    EXPECT_FALSE(named("BusControls").active_self());
    // Copied by value before the key goes down, as the place from which any creeping is measured.
    const Vec3 at = bus().position();
    cb::HostInput input(w);
    input.press(cb::Key::up);
    h.seconds(3);
    input.release(cb::Key::up);
    EXPECT_LT(ground_distance(bus().position(), at), 0.3f) << "three seconds of the up key with the door open";
    EXPECT_LT(vehicle().speed(), 0.5f);
}

// A pause while the bus rolls over the pick-up marker lets the aligned frames count while the
// bus is frozen, so the door opens with the bus still rolling: on Resume it is brought to rest
// and held, the passengers board and the mission goes on.
TEST_F(MissionScene, ABusStillRollingWhenTheDoorOpensIsBroughtToRestAndThePassengersBoard) {
    start(0);
    const RayCastControllerScript& detector = *RayCastControllerScript::instance;
    Object& marker = *active_tagged("FrontTrigger").front();
    const Vec3 stop = marker.position();  // the marker goes once the door opens
    place_bus_on(marker);
    // Placing the bus on the marker first gives it the right heading and no speed. Moving it 20 m
    // back along that heading then leaves a straight run with room to gain speed before the
    // marker.
    bus().set_position(bus().position() - marker.forward() * 20.0f);
    h.frames(1);
    cb::HostInput input(w);
    input.press(cb::Key::up);
    // The bar rising above zero is the first sign that aligned frames are being counted, so the
    // pause below falls while the bus is on the marker and still moving.
    ASSERT_TRUE(run_until([&] { return detector.fillbaramount > 0; }, 15)) << "the bus rolls onto the marker";
    EXPECT_GT(vehicle().speed(), 5);
    mission().Button_Click(&named("Paus"));
    // This wait is bounded by frames and not by game seconds, because the time scale is 0 during
    // the pause while the bar goes on filling.
    for (int i = 0; i < 110 && !detector.PassengerCanMove; ++i) h.frames(1);  // the bar fills, the bus frozen
    ASSERT_TRUE(detector.PassengerCanMove) << "the door opened during the pause";
    EXPECT_EQ(w.time_scale(), 0);
    mission().Button_Click(&named("Resume"));
    // The up key is still held: nothing drives the bus while the door is open, and it comes to
    // rest near the stop, where the passengers reach it.
    bool rested = false;
    // The clock limit stops the loop if nobody boards, and the check after it then fails the test.
    // The flag is read again after each frame because the frame that completes the boarding may
    // already hand back the controls. A single moment at rest is enough to set rested, and it
    // stays set.
    while (!PassengerController::CanOutPoint_Enable && w.game_clock() < 120) {
        h.frames(1);
        if (!PassengerController::CanOutPoint_Enable) {
            EXPECT_FALSE(named("BusControls").active_self());
            rested |= vehicle().speed() < 0.5f;
        }
    }
    input.release(cb::Key::up);
    EXPECT_TRUE(rested) << "brought to rest with the door open";
    EXPECT_LT(ground_distance(bus().position(), stop), 15) << "it stopped at the stop";
    ASSERT_TRUE(PassengerController::CanOutPoint_Enable) << "everyone boarded";
    h.frames(1);
    EXPECT_TRUE(named("BusControls").active_self());
    EXPECT_TRUE(vehicle().enabled()) << "the bus is given back with the controls";
}

// The dashboard lamps follow the route ahead, not the compass: light 1 while the bus heads the
// route's way, light 2 when the route lies behind it.
TEST_F(MissionScene, TheDirectionLampsFollowTheRouteAhead) {
    start(0);
    Object& marker = *active_tagged("FrontTrigger").front();
    auto lamps = [&] {
        // Lets the route and the lamps catch up with the pose just set before they are read.
        h.frames(3);
        return std::pair{named("DirectionLight_1").active_in_hierarchy(),
                         named("DirectionLight_2").active_in_hierarchy()};
    };
    auto put = [&](Vec3 at, Vec3 facing) {
        Object& b = bus();
        b.set_position({at.x, b.position().y, at.z});
        // The direction is flattened to the ground, so the bus stays level whichever way it is
        // turned.
        b.set_rotation(cb::Quat::look_rotation({facing.x, 0, facing.z}));
        b.get<cb::Rigidbody>()->set_velocity({});
    };
    const Vec3 ahead = marker.forward();
    put(marker.position() - ahead * 30.0f, ahead);
    EXPECT_EQ(lamps(), (std::pair{true, false})) << "heading for the stop";
    put(marker.position() - ahead * 30.0f, ahead * -1.0f);
    EXPECT_EQ(lamps(), (std::pair{false, true})) << "the stop lies behind";
    // The same heading as the first time, past the stop: the route now runs back.
    put(marker.position() + ahead * 30.0f, ahead);
    EXPECT_EQ(lamps(), (std::pair{false, true})) << "driven past the stop";
}

// Records, when the scene wakes, what the arrival detector's registration holds.
class WakeProbe : public cb::Component {
    CB_COMPONENT(WakeProbe)
public:
    // Static, so the test can read the results without holding the probe. Both start at the value
    // that fails the test, so a probe that is not woken cannot pass for a good result.
    static inline RayCastControllerScript* at_wake = nullptr;
    static inline bool bus_active_at_wake = true;

protected:
    void on_wake() override {
        at_wake = RayCastControllerScript::instance.get();
        bus_active_at_wake = world().find_with_tag("Player") != nullptr;
    }
};

// The arrival detector is registered from the scene's wake, while every bus is still inactive.
TEST(MissionSceneWake, TheArrivalDetectorIsThereFromTheScenesWake) {
    cb::test::Harness h;
    citybus::scenes::register_all(h.world());
    // Builds the ordinary mission under a name of its own and adds the probe last, when the
    // mission's objects have been created. The probe only reads, so the mission runs as it
    // otherwise would.
    h.world().register_scene("ProbedMission", [](cb::World& w) {
        citybus::scenes::build_mission(w, {});
        w.create("Probe").add<WakeProbe>();
    });
    h.prefs().set_int("Level", 0);
    h.prefs().set_int("WeaponNo", 2);
    h.load("ProbedMission");
    h.frames(1);
    EXPECT_FALSE(WakeProbe::bus_active_at_wake) << "no bus is picked yet when the scene wakes";
    ASSERT_NE(WakeProbe::at_wake, nullptr);
    // The same pointer at wake and after the first frame shows that picking the bus moves the one
    // detector and does not make a second.
    EXPECT_EQ(WakeProbe::at_wake, RayCastControllerScript::instance.get()) << "one detector, the same all mission";
    const Object* bus = h.world().find_with_tag("Player");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->name(), "Bus2");
    EXPECT_EQ(WakeProbe::at_wake->Bus.get(), bus) << "it rides the bus the garage picked";
    EXPECT_EQ(WakeProbe::at_wake->object().parent(), bus);
    ASSERT_NE(WakeProbe::at_wake->GateAnim.get(), nullptr);
    // The detector must hold the door of the bus that was picked; the animator of another bus
    // would open a door nobody sees.
    EXPECT_EQ(&WakeProbe::at_wake->GateAnim->object(), bus->find_child("PassengerDoor"));
}

// ---------------------------------------------------------------------------------------------
// Panels

TEST_F(MissionScene, ThePauseButtonsPauseResumeChooseTheControlsAndLeave) {
    start(0);
    ASSERT_TRUE(h.click("Paus"));
    EXPECT_TRUE(named("pausPanel").active_self());
    EXPECT_TRUE(named("TotalTextPanel").active_self());
    EXPECT_EQ(w.time_scale(), 0);

    // The control modes, each lighting its own highlight and stored for the next mission.
    const std::vector<std::string> modes{"ControlBUTTONS", "ControlTILT", "ControlWHEEL", "ControlSTICK"};
    // Clicks each mode in turn and looks at every highlight, so one left lit by the previous
    // choice is caught. After ControlWHEEL, for example, only Control_Hover2 may be lit and
    // CarControl holds 2. The clicks have to work while the game stands paused.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(h.click(modes[static_cast<std::size_t>(i)]));
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(named("Control_Hover" + std::to_string(j)).active_self(), i == j)
                << modes[static_cast<std::size_t>(i)];
        EXPECT_EQ(h.prefs().get_int("CarControl"), i);
    }

    ASSERT_TRUE(h.click("Resume"));
    EXPECT_EQ(w.time_scale(), 1);
    EXPECT_FALSE(named("pausPanel").active_self());
    EXPECT_FALSE(named("TotalTextPanel").active_self());

    ASSERT_TRUE(h.click("Paus"));
    ASSERT_TRUE(h.click("Restart"));
    h.frames(1);
    EXPECT_EQ(w.scene_name(), "Scene_01");
    EXPECT_FALSE(named("pausPanel").active_self()) << "a fresh mission";

    ASSERT_TRUE(h.click("Paus"));
    ASSERT_TRUE(h.click("Home"));
    h.frames(1);
    EXPECT_EQ(w.scene_name(), "MainMenu");
    // The pause set the time scale to 0, and leaving has to put it back, or the menu would start
    // frozen.
    EXPECT_EQ(w.time_scale(), 1);
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(MissionScene, TheHudShowsSpeedGearFuelAndEachPenaltyAsItHappens) {
    start(0);
    // The horn sounds at each press; the camera button steps through the views and back.
    const auto* horn = named("HornBtn").get<cb::AudioSource>();
    // The presses are counted from here, so a sound played earlier does not upset the result.
    const int honks = horn->play_count();
    ASSERT_TRUE(h.click("HornBtn"));
    ASSERT_TRUE(h.click("HornBtn"));
    EXPECT_EQ(horn->play_count(), honks + 2);
    const cb::VehicleCamera& rig = *cb::VehicleCamera::instance;
    ASSERT_TRUE(h.click("CameraBtn"));
    EXPECT_EQ(rig.view, cb::VehicleCamera::View::far) << "far and high";
    ASSERT_TRUE(h.click("CameraBtn"));
    EXPECT_TRUE(rig.in_driver_seat());
    ASSERT_TRUE(h.click("CameraBtn"));
    EXPECT_EQ(rig.view, cb::VehicleCamera::View::chase) << "back to the chase view";
    EXPECT_EQ(text("SpeedText"), "0 KM/H");
    EXPECT_EQ(text("GearText"), "D");
    EXPECT_EQ(text("FuelLitres"), "20.0 / 40 L");
    // With this set, the throttle and brake written by the test drive the bus. The scene's own
    // controls would otherwise be free to overwrite them.
    vehicle().external_input = true;
    vehicle().input.throttle = 1;
    h.seconds(4);
    EXPECT_EQ(text("SpeedText"), std::to_string(static_cast<int>(std::lround(vehicle().speed()))) + " KM/H");
    EXPECT_GT(vehicle().speed(), 10);
    // Braking to a stop, then on into reverse.
    vehicle().input = {};
    // The brake works as reverse once the bus has stopped, so holding it takes the signed speed
    // through zero to below -1. The input is cleared first, so that throttle and brake are not
    // pressed together.
    vehicle().input.brake = 1;
    ASSERT_TRUE(run_until([&] { return vehicle().signed_speed() < -1; }, 15));
    EXPECT_EQ(text("GearText"), "R");
    const auto* beep = bus().find_child("ReverseBeep")->get<cb::AudioSource>();
    EXPECT_TRUE(beep->playing()) << "the bus beeps while it reverses";
    vehicle().input = {};
    vehicle().input.throttle = 1;
    ASSERT_TRUE(run_until([&] { return vehicle().signed_speed() > 1; }, 15));
    EXPECT_FALSE(beep->playing());
    EXPECT_EQ(text("GearText"), "D");

    EXPECT_FALSE(named("PenaltyText").active_self());
    mission().Palenty += 50;
    h.frames(1);
    EXPECT_TRUE(named("PenaltyText").active_self());
    EXPECT_EQ(text("PenaltyText"), "-50");
    h.seconds(2.1);
    EXPECT_FALSE(named("PenaltyText").active_self()) << "gone after a moment";
    // The total now stands at 100, but the text has to show what was added since the last change,
    // which is 50 again.
    mission().Palenty += 50;
    h.frames(1);
    EXPECT_EQ(text("PenaltyText"), "-50") << "each penalty on its own, not the total";
}

TEST_F(MissionScene, RunningOverAPassengerFailsTheMission) {
    start(0);
    const PassengerController& group = *PassengerController::instance;
    // DumyArray holds indexes into Passenger_Array. Its first entry gives a figure that is waiting
    // at the stop, where a plain index 0 might be one that is hidden.
    const Object& victim = group.Passenger_Array[static_cast<std::size_t>(group.DumyArray.front())]->object();
    const Object& marker = *active_tagged("FrontTrigger").front();
    // Along the pavement, straight at a waiting figure from 25 m behind it.
    Object& b = bus();
    // The marker faces along the lane and the pavement runs beside it, so going back along that
    // direction and taking the marker's rotation lines the bus up with the figure.
    b.set_position(victim.position() - marker.forward() * 25);
    b.set_rotation(marker.rotation());
    h.frames(1);
    vehicle().external_input = true;
    vehicle().input.throttle = 1;
    ASSERT_TRUE(run_until([&] { return named("failPanel").active_self(); }, 15));
    EXPECT_TRUE(named("TotalTextPanel").active_self());
    EXPECT_FALSE(GamePlayController::isWin);
    h.frames(1);
    EXPECT_EQ(text("failText"), "A passenger was hit by the bus.");
    EXPECT_EQ(text("ObjectiveText"), "Mission failed");
    // The figures in the bus's way lie as ragdolls, detached from the group.
    int run_over = 0;
    // A hidden figure alone proves nothing, since those outside the party are hidden too. What
    // counts is an active ragdoll without a parent within 3 m of it. The bus may strike more than
    // one on its way, so at least one is enough.
    for (const auto& agent : group.Passenger_Array) {
        const Object& figure = agent->object();
        if (figure.active_self()) continue;
        for (Object* o : w.objects())
            if (o->name() == "Regdoll" && o->active_self() && !o->parent() &&
                ground_distance(o->position(), figure.position()) < 3)
                ++run_over;
    }
    EXPECT_GE(run_over, 1);
}

TEST_F(MissionScene, AnEmptyTankFailsTheMissionOnce) {
    start(0);
    // Emptied directly, since burning the fuel by driving would take far longer than the test
    // needs.
    vehicle().fuelTank = 0;
    ASSERT_TRUE(run_until([&] { return named("failPanel").active_self(); }, 1));
    EXPECT_FALSE(vehicle().engine_running());
    EXPECT_FLOAT_EQ(named("hudFuelBar").get<cb::Image>()->fill_amount, 0);
    h.frames(1);
    EXPECT_EQ(text("failText"), "The tank ran dry.");
    // The fail panel's buttons lead out of the mission.
    ASSERT_TRUE(h.click("Restart"));
    h.frames(1);
    EXPECT_EQ(w.scene_name(), "Scene_01");
    EXPECT_FALSE(named("failPanel").active_self());
}

}  // namespace

namespace {

// The terminal gate's leaves turn on their hinges as their animators are told to open and close.
TEST_F(MissionScene, GateLeavesSwingOpenAndShutWithTheirAnimators) {
    start(0);
    Object& left = named("LeftGate");
    Object& right = named("RightGate");
    ASSERT_EQ(left.parent(), right.parent());
    // The shut angles are read from the scene, so the test does not depend on how the gate is
    // turned in the city.
    const float left_closed = left.euler_angles().y, right_closed = right.euler_angles().y;
    auto turned = [](const Object& leaf, float closed) {
        // Wraps the difference, so a swing across the zero angle is measured properly: from 350 to
        // 80 degrees is -270 before the wrap and 90 after it.
        return std::abs(std::remainder(leaf.euler_angles().y - closed, 360.0f));
    };
    for (Object* leaf : {&left, &right}) leaf->get<cb::Animator>()->set_bool("DoorOpen", true);
    // A quarter of a second catches the leaf part of the way. A leaf that jumps would read 0 or 90
    // here and miss the band of 5 to 85.
    h.seconds(0.25);
    EXPECT_GT(turned(left, left_closed), 5.0f) << "the leaves move, not jump";
    EXPECT_LT(turned(left, left_closed), 85.0f);
    h.seconds(1.5);
    EXPECT_NEAR(turned(left, left_closed), 90.0f, 0.5f);
    EXPECT_NEAR(turned(right, right_closed), 90.0f, 0.5f);
    EXPECT_GT(std::abs(std::remainder(left.euler_angles().y - right.euler_angles().y, 360.0f)), 90.0f)
        << "the two leaves turn opposite ways";
    for (Object* leaf : {&left, &right}) leaf->get<cb::Animator>()->set_bool("DoorOpen", false);
    h.seconds(1.5);
    EXPECT_NEAR(turned(left, left_closed), 0.0f, 0.5f);
    EXPECT_NEAR(turned(right, right_closed), 0.0f, 0.5f);
}

TEST_F(MissionScene, TheMinimapMarksTheStopsTheStationsAndTheWayWithALegendAndTheChaseViewSeesNoneOfIt) {
    using citybus::scenes::kMapLayer;
    PassengerController::CanOutPoint_Enable = false;
    start(0);
    h.frames(2);
    // Every icon lies on the map's layer, high over what it marks.
    const auto icon_over = [&](const Object& place, std::string_view icon) -> const Object* {
        const Object* i = place.find_child(icon);
        // A missing icon and a hidden one both give null, and the caller decides whether that is a
        // failure. The checks below only report, so a misplaced icon is still returned.
        if (!i || !i->active_in_hierarchy()) return nullptr;
        EXPECT_EQ(i->get<cb::MeshRenderer>()->layer, kMapLayer);
        EXPECT_LT(ground_distance(i->position(), place.position()), 0.01f);
        EXPECT_GT(i->position().y, 50.0f) << "over the roofs";
        return i;
    };
    Object& pick = *active_tagged("FrontTrigger").front();
    EXPECT_NE(icon_over(pick, "MapPickUp"), nullptr);
    const std::vector<Object*> stations = active_tagged("FuelStation");
    ASSERT_FALSE(stations.empty());
    for (const Object* station : stations) EXPECT_NE(icon_over(*station, "MapFuel"), nullptr) << station->name();
    EXPECT_TRUE(active_tagged("OutTrigger").empty()) << "no drop-off to mark before boarding";
    for (const char* entry : {"LegendBus", "LegendPickUp", "LegendDropOff", "LegendFuel", "LegendRoute"})
        EXPECT_TRUE(named(entry).active_in_hierarchy()) << entry;
    EXPECT_EQ(text("LegendDropOff"), "DROP-OFF");

    // The chase camera leaves the map's layer out; the minimap camera draws it.
    EXPECT_FALSE(cb::draws_layer(named("CameraView").get<cb::Camera>()->culling_mask, kMapLayer));
    // Layer 0 is checked as well, because a camera with an empty mask would also leave the map's
    // layer out.
    EXPECT_TRUE(cb::draws_layer(named("CameraView").get<cb::Camera>()->culling_mask, 0));
    EXPECT_TRUE(cb::draws_layer(named("MinimapCamera").get<cb::Camera>()->culling_mask, kMapLayer));
    EXPECT_FALSE(named("MapRoute").get<cb::LineRenderer>()->enabled()) << "no way to show yet";

    // Once the passengers are aboard: the pick-up's icon goes with its marker, the drop-off shows,
    // and the map draws the guide's way wide over the roofs.
    place_bus_on(pick);
    ASSERT_TRUE(run_until([&] { return PassengerController::CanOutPoint_Enable; }, 25)) << "the group boards";
    h.frames(3);
    EXPECT_EQ(w.find("MapPickUp"), nullptr);
    const std::vector<Object*> drops = active_tagged("OutTrigger");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_NE(icon_over(*drops.front(), "MapDropOff"), nullptr);
    const auto& guide = *named("GuideLine").get<cb::LineRenderer>();
    const auto& route = *named("MapRoute").get<cb::LineRenderer>();
    ASSERT_TRUE(route.enabled());
    EXPECT_EQ(route.layer, kMapLayer);
    EXPECT_GT(route.width, guide.width);
    // The loop indexes both lines together, so their lengths must match before it starts. The
    // points agree on the ground and differ in height, which makes the map's line a raised copy of
    // the guide.
    ASSERT_EQ(route.points.size(), guide.points.size());
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        EXPECT_LT(ground_distance(route.points[i], guide.points[i]), 0.01f) << i;
        EXPECT_GT(route.points[i].y, 50.0f);
    }
}

TEST_F(MissionScene, TheFirstMissionLeadsANewPlayerHintByHintAndNoLaterOneDoes) {
    PassengerController::CanOutPoint_Enable = false;
    start(0);
    h.seconds(1);
    const auto hint = [&]() -> std::string {
        // Looks for the panel first, because text() reads hidden objects too and could return a
        // hint that is no longer on the screen. An empty string stands for no hint.
        const Object* panel = w.find("HintPanel");
        return panel ? text("HintText") : "";
    };
    EXPECT_EQ(hint(), "Hold GO to drive, < and > to steer");
    cb::VehicleController& bus_drive = vehicle();
    bus_drive.external_input = true;
    bus_drive.input = {};
    bus_drive.input.throttle = 1;
    // Waits for the hint to change and not for the next one by name, so the checks that follow see
    // whichever hint really came, at the speed at which it came.
    ASSERT_TRUE(run_until([&] { return hint() != "Hold GO to drive, < and > to steer"; }, 10));
    EXPECT_GE(bus_drive.speed(), 8.0f) << "once the bus gets going";
    EXPECT_EQ(hint(), "The yellow dot on the map is your stop");
    bus_drive.input = {};
    bus_drive.input.brake = 1;
    ASSERT_TRUE(run_until([&] { return hint() != "The yellow dot on the map is your stop"; }, 10));
    EXPECT_EQ(hint(), "Stop on the yellow marker, facing along the road");
    bus_drive.input = {};
    // Hands the bus back to the scene's controls before it is set on the marker, so the boarding
    // runs as it does in play.
    bus_drive.external_input = false;
    place_bus_on(*active_tagged("FrontTrigger").front());
    ASSERT_TRUE(run_until([&] { return hint() == "Hold still while the passengers get on"; }, 5));
    ASSERT_TRUE(run_until([&] { return hint() == "Follow the blue line to the green drop-off"; }, 25));
    // The key is written only at the end, so a player who quits halfway is not marked as having
    // seen the hints.
    EXPECT_FALSE(h.prefs().has_key("FirstRunHints")) << "not before the last hint is seen";
    ASSERT_TRUE(run_until([&] { return hint().empty(); }, 8)) << "the last one goes by itself";
    EXPECT_EQ(h.prefs().get_int("FirstRunHints"), 1);

    PassengerController::CanOutPoint_Enable = false;
    // The second mission runs on the same harness, so the stored key is still there to keep the
    // hints away.
    start(1);
    h.seconds(1);
    EXPECT_EQ(hint(), "") << "shown once only";
}

TEST_F(MissionScene, OkPutsTheFirstRunHintsAwayForGood) {
    start(0);
    h.seconds(0.5);
    ASSERT_NE(w.find("HintPanel"), nullptr);
    ASSERT_TRUE(h.click("HintOkBtn"));
    h.frames(1);
    EXPECT_EQ(w.find("HintPanel"), nullptr);
    EXPECT_EQ(h.prefs().get_int("FirstRunHints"), 1);
}

}  // namespace
