// A whole mission on the real engine: the bus stops on the pick-up marker, the door opens, the
// passengers walk aboard, the drop-off point and the guide line appear, the bus stops on the
// drop-off marker, the passengers leave one by one, and the reward is paid into "TotalCoins".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "mission/PassengerDeath.h"
#include "mission/PassengerDisabler.h"
#include "mission/PassengerWalker.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/character.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "support/harness.h"
#include "world/AgentPath.h"
#include "world/NavigationDebugger.h"
#include "world/RayCastControllerScript.h"

namespace {

using cb::Object;
using cb::Quat;
using cb::Vec3;

// Where things stand in the little mission scene: one straight road along +z, the pick-up
// terminal at z = 0 with its passengers on the pavement to the right, the drop-off terminal at
// z = 120.
constexpr Vec3 kSpawn{0, 0, -40};
constexpr Vec3 kPickStop{0, 0, 0};
constexpr Vec3 kDropStop{0, 0, 120};
constexpr int kLeaving = 3;  // leaving figures of the fixed level

struct Scene {
    GamePlayController* mission = nullptr;
    Object* bus = nullptr;
    cb::VehicleController* vehicle = nullptr;
    RayCastControllerScript* detector = nullptr;
    cb::Animator* door = nullptr;
    Object* door_trigger = nullptr;
    Object* controls = nullptr;
    PassengerController* group = nullptr;
    std::vector<Object*> candidates;
    Object* drop_point = nullptr;
    Passenger_Out* out = nullptr;
    Object* opening_gate = nullptr;
    cb::LineRenderer* guide_line = nullptr;
    Object* complete_panel = nullptr;
    Object* fail_panel = nullptr;
    cb::Text* passengers_text = nullptr;
};

Object& box(cb::World& w, const std::string& name, Vec3 at, Vec3 size, bool trigger, Object* parent = nullptr) {
    Object& o = w.create(name, parent);
    if (parent)
        o.set_local_position(at);
    else
        o.set_position(at);
    auto& b = o.add<cb::BoxCollider>();
    b.size = size;
    b.trigger = trigger;
    return o;
}

Object& marker(cb::World& w, const std::string& name, const char* tag, Vec3 at, Object* parent) {
    Object& m = box(w, name, at + Vec3{0, 0.05f, 0}, {3, 0.1f, 12}, true, parent);
    m.set_tag(tag);
    return m;
}

// A fixed level (stored "Level" 0) has its group and drop-off point inside the level object and
// releases every template; a random mission draws its pick-up and drop-off point from the
// controller's lists and releases the templates of the boarded candidates.
void build(cb::World& w, Scene& s, bool random_mission) {
    Object& root = w.create("GamePlayController");
    auto& gpc = root.add<GamePlayController>();
    s.mission = &gpc;

    // The road: ground for the wheels and for the walkers.
    Object& road = box(w, "Road", {0, -0.5f, 40}, {40, 1, 240}, false);
    road.add<cb::NavSurface>().size = {40, 1, 240};

    // Panels and texts the controller shows.
    auto panel = [&](const std::string& name, cb::Ref<Object>& field) -> Object& {
        Object& p = w.create(name);
        p.set_active(false);
        field = &p;
        return p;
    };
    s.complete_panel = &panel("CompletePanel", gpc.CompletePanel);
    s.fail_panel = &panel("failPanel", gpc.failPanel);
    panel("pausPanel", gpc.pausPanel);
    panel("revivePanel", gpc.revivePanel);
    panel("TotalTextPanel", gpc.TotalTextPanel);
    auto text = [&](const std::string& name, cb::Ref<cb::Text>& field) -> cb::Text& {
        auto& t = w.create(name).add<cb::Text>();
        field = &t;
        return t;
    };
    text("timerText", gpc.timerText);
    s.passengers_text = &text("TotalPassenger", gpc.TotalPassenger);
    text("coinstxt", gpc.coinstxt);
    text("Timetxt_WinPanel", gpc.Timetxt_WinPanel);
    text("PalentyText", gpc.PalentyText);
    text("TotalCoins_winpanel", gpc.TotalCoins_winpanel);
    text("TotalCoinsText_Topbar", gpc.TotalCoinsText_Topbar);
    for (int i = 0; i < 4; ++i) gpc.Control_Hover.emplace_back(&w.create("Hover" + std::to_string(i)).add<cb::Image>());
    Object& progress = w.create("pickbarPanel");
    auto& progress_image = progress.add<cb::Image>();
    auto& bar = w.create("pickbar", &progress).add<cb::Image>();
    progress.set_active(false);

    // The bus: origin on the road under its middle, the arrival detector looking down from inside
    // the body, the passenger door on the right with its trigger and the boarding target.
    Object& bus = w.create("Bus0");
    bus.set_tag("Player");
    bus.add<cb::Rigidbody>().kinematic = true;
    s.vehicle = &bus.add<cb::VehicleController>();
    Object& body = box(w, "BusBody", {0, 1.75f, 0}, {2.5f, 3.0f, 11.0f}, false, &bus);
    body.set_tag("Bus");
    Object& sensor = w.create("ArrivalSensor", &bus);
    sensor.set_local_position({0, 1.5f, 0});
    s.detector = &sensor.add<RayCastControllerScript>();
    s.door = &w.create("PassengerDoor", &bus).add<cb::Animator>();
    s.detector->GateAnim = s.door;
    s.detector->Bus = &bus;
    s.detector->pickbarPanel = &progress_image;
    s.detector->pickbar = &bar;
    s.door_trigger = &box(w, "DoorTrigger", {1.9f, 1.0f, 3.5f}, {1.4f, 2.0f, 1.6f}, true, &bus);
    s.door_trigger->add<PassengerDisabler>();
    Object& target = w.create("Target", &bus);
    target.set_tag("Target");
    target.set_local_position({1.9f, 0, 3.5f});
    bus.set_active(false);
    gpc.Buses.emplace_back(&bus);
    s.bus = &bus;

    Object& rig = w.create("CameraRig");
    rig.set_tag("VehicleCamera");
    auto& camera = rig.add<cb::VehicleCamera>();
    w.create("ChaseView", &rig);
    s.controls = &w.create("BusControls");
    camera.BusControls = s.controls;

    for (int i = 0; i < 3; ++i) {
        Object& spawn = w.create("Spawn" + std::to_string(i));
        spawn.set_position(kSpawn);
        gpc.spawnPoint.emplace_back(&spawn);
    }

    // The pick-up group, its marker and gate, and its drop-off point: inside the fixed level 0, or
    // the only pick-up point and the second drop-off point of a random mission (the controller
    // always moves the drop-off draw off the pick-up index, so it lands on entry 1).
    Object& level = w.create("Level0");
    Object& pick = w.create("PickUp", random_mission ? nullptr : &level);
    s.group = &pick.add<PassengerController>();
    for (int i = 0; i < 6; ++i) {
        Object& figure = w.create("Passenger" + std::to_string(i), &pick);
        figure.set_tag("People");
        figure.set_position({9.0f + static_cast<float>(i % 3), 0, -3.0f + 2.0f * static_cast<float>(i)});
        auto& trigger = figure.add<cb::BoxCollider>();
        trigger.trigger = true;
        trigger.size = {0.6f, 1.8f, 0.6f};
        trigger.center = {0, 0.9f, 0};
        s.group->Passenger_Array.emplace_back(&figure.add<cb::NavAgent>());
        figure.add<cb::Animator>();
        figure.add<cb::CharacterMover>();
        figure.add<PassengerWalker>();
        Object& ragdoll = w.create("Ragdoll", &figure);
        ragdoll.set_active(false);
        figure.add<PassengerDeath>().Regdoll = &ragdoll;
        figure.set_active(false);
        s.candidates.push_back(&figure);
    }
    marker(w, "PickMarker", "FrontTrigger", kPickStop, &pick);
    s.opening_gate = &box(w, "OpeningGate", {0, 1.5f, 60}, {12, 3, 2}, true, &pick);
    s.group->OpeningGate = s.opening_gate;

    Object& drop = w.create("DropOff", random_mission ? nullptr : &level);
    drop.set_tag("DropOff");
    drop.set_position(kDropStop);
    marker(w, "DropMarker", "OutTrigger", {}, &drop);
    Object& spot = w.create("LeavingSpot", &drop);
    spot.set_tag("OutPoint");
    spot.set_local_position({6, 0, 3});
    s.out = &drop.add<Passenger_Out>();
    for (int i = 0; i < 6; ++i) {
        Object& t = w.create("Leaving" + std::to_string(i), &drop);
        t.set_active(false);
        if (random_mission || i < kLeaving) s.out->Passenger.emplace_back(&t);
    }
    drop.set_active(false);
    s.drop_point = &drop;
    if (random_mission) {
        pick.set_active(false);
        gpc.PickPoint.emplace_back(&pick);
        Object& unused = w.create("UnusedDropOff");
        unused.set_active(false);
        gpc.DropPoint.emplace_back(&unused);
        gpc.DropPoint.emplace_back(&drop);
    } else {
        s.group->OutPoint = &drop;
    }
    level.set_active(false);
    gpc.Levels.emplace_back(&level);
    for (int i = 1; i < 3; ++i) {
        Object& other = w.create("Level" + std::to_string(i));
        other.set_active(false);
        gpc.Levels.emplace_back(&other);
    }

    // Route guidance toward the drop-off point.
    Object& guide = w.create("RouteAgent");
    auto& guide_agent = guide.add<cb::NavAgent>();
    guide_agent.speed = 0;
    guide.add<AgentPath>().DestinationPointTag = "DropOff";
    gpc.RouteAgent = &guide;
    Object& line = w.create("GuideLine");
    s.guide_line = &line.add<cb::LineRenderer>();
    line.add<NavigationDebugger>().agenttoDebug = &guide_agent;
}

struct MissionFlowTest : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();
    Scene s;
    bool random_mission = false;

    void SetUp() override {
        w.register_scene("Scene_01", [this](cb::World& world) { build(world, s, random_mission); });
        h.prefs().set_int("TotalCoins", 500);
        if (random_mission) h.prefs().set_int("Level", 3);
        h.load("Scene_01");
        h.frames(1);
    }

    // Puts the bus on a stop at rest, facing along the road.
    void place_bus(Vec3 at) {
        s.bus->set_position(at);
        s.bus->set_rotation(Quat::identity());
        if (auto* body = s.bus->get<cb::Rigidbody>()) {
            body->set_velocity({});
            body->set_angular_velocity({});
        }
    }
    template <class F>
    bool run_until(F done, double limit) {
        return h.run_until(done, limit);
    }
    int boarded_figures() const {
        int n = 0;
        for (int a : s.group->DumyArray) n += !s.candidates[static_cast<std::size_t>(a)]->active_self();
        return n;
    }

    // Plays the mission from the waiting group to the win, checking each stage on the way.
    double release_seconds = 0;
    int group = 0;
    void play_to_the_win() {
        ASSERT_EQ(PassengerController::instance.get(), s.group);
        ASSERT_TRUE(s.bus->active_self());
        group = s.group->TotolPassenger;
        ASSERT_GE(group, 2);
        ASSERT_LE(group, 4);
        EXPECT_FALSE(s.opening_gate->get<cb::BoxCollider>()->enabled());
        EXPECT_FALSE(s.guide_line->enabled());

        // Waiting: the drawn figures stand on the pavement.
        h.seconds(1);
        for (int a : s.group->DumyArray) {
            Object* f = s.candidates[static_cast<std::size_t>(a)];
            EXPECT_TRUE(f->active_self());
            EXPECT_FALSE(f->get<cb::NavAgent>()->has_path());
        }

        // The bus stops on the pick-up marker: after a little under two seconds the door opens.
        place_bus(kPickStop);
        ASSERT_TRUE(run_until([&] { return s.door->get_integer("GateOpen") == 1; }, 3));
        EXPECT_TRUE(s.detector->PassengerCanMove);
        EXPECT_FALSE(s.controls->active_self()) << "boarding view: no driving";
        EXPECT_EQ(w.find("PickMarker"), nullptr);

        // The passengers walk aboard; the last one closes the door and the way to the drop-off opens.
        ASSERT_TRUE(run_until([&] { return PassengerController::CanOutPoint_Enable; }, 30))
            << boarded_figures() << " of " << group << " aboard";
        EXPECT_EQ(boarded_figures(), group);
        EXPECT_EQ(s.door->get_integer("GateOpen"), 2);
        EXPECT_TRUE(s.vehicle->enabled());
        EXPECT_TRUE(s.controls->active_self());
        EXPECT_FALSE(s.door_trigger->active_self());
        h.frames(2);
        EXPECT_TRUE(s.drop_point->active_self());
        EXPECT_TRUE(s.opening_gate->get<cb::BoxCollider>()->enabled());
        EXPECT_TRUE(s.guide_line->enabled()) << "the guide line shows the way";
        ASSERT_GE(s.guide_line->points.size(), 2u);
        EXPECT_LT(std::hypot(s.guide_line->points.back().x - kDropStop.x, s.guide_line->points.back().z - kDropStop.z),
                  0.5f);
        EXPECT_EQ(Passenger_Out::instance.get(), s.out);

        // The bus stops on the drop-off marker: the door opens and the passengers leave every 1.5 s.
        place_bus(kDropStop);
        ASSERT_TRUE(run_until([&] { return s.out->stopPassenger_Courtine.id != 0; }, 3));
        const double opened = w.game_clock();
        ASSERT_TRUE(run_until([&] { return GamePlayController::isWin; }, 15));
        release_seconds = w.game_clock() - opened;
    }

    // The figures released at the drop-off point, in the order they appeared.
    std::vector<std::string> released() const {
        std::vector<std::string> names;
        for (Object* o : w.objects())
            if (o->name().rfind("Leaving", 0) == 0 && o->active_self() && !o->parent()) names.push_back(o->name());
        return names;
    }

    // Two seconds after the win: the reward for the time taken, paid into the balance.
    void expect_the_reward(int base, int level_after) {
        ASSERT_TRUE(run_until([&] { return s.complete_panel->active_self(); }, 3));
        const int seconds = static_cast<int>(s.mission->stuntmode_timer);
        ASSERT_GT(seconds, 0);
        const int reward = base / seconds;
        EXPECT_EQ(s.mission->Coins, reward);
        EXPECT_EQ(h.prefs().get_int("TotalCoins"), 500 + reward);
        EXPECT_EQ(h.prefs().get_int("Level"), level_after);
        EXPECT_EQ(s.passengers_text->text, std::to_string(group));
        EXPECT_FALSE(s.fail_panel->active_self());
    }
};

TEST_F(MissionFlowTest, AFixedLevelIsPlayedFromThePickUpToTheReward) {
    ASSERT_NO_FATAL_FAILURE(play_to_the_win());
    EXPECT_NEAR(release_seconds, 1.5 * kLeaving, 0.05) << "every template of the fixed level leaves";
    EXPECT_EQ(s.out->index, kLeaving);
    EXPECT_EQ(released(), (std::vector<std::string>{"Leaving0", "Leaving1", "Leaving2"}));
    expect_the_reward(1100000, 1);
}

struct RandomMissionFlowTest : MissionFlowTest {
    RandomMissionFlowTest() { random_mission = true; }
};

TEST_F(RandomMissionFlowTest, ARandomMissionReleasesTheBoardedPassengersAndPaysTheRandomReward) {
    ASSERT_EQ(s.mission->OutPoint.get(), s.drop_point);
    ASSERT_NO_FATAL_FAILURE(play_to_the_win());
    EXPECT_EQ(s.group->OutPoint.get(), s.drop_point) << "taken from the mission controller";
    EXPECT_NEAR(release_seconds, 1.5 * group, 0.05);
    std::vector<std::string> expected;
    for (int a : s.group->DumyArray) expected.push_back("Leaving" + std::to_string(a));
    EXPECT_EQ(released(), expected) << "the boarded candidates, in the order they were drawn";
    expect_the_reward(1750000, 3);
}

TEST_F(MissionFlowTest, DrivingIntoAWaitingPassengerFailsTheMission) {
    // Line the bus up with a waiting figure and drive at it.
    ASSERT_FALSE(s.group->DumyArray.empty());
    Object* victim = s.candidates[static_cast<std::size_t>(s.group->DumyArray.front())];
    const Vec3 at = victim->position();
    place_bus({at.x, 0, at.z - 30});
    s.vehicle->external_input = true;
    s.vehicle->input.throttle = 1;
    Object* ragdoll = victim->find_child("Ragdoll");
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_TRUE(run_until([&] { return !victim->active_self(); }, 15));
    EXPECT_GE(victim->get<PassengerDeath>()->BusSpeed, 4.0f);
    EXPECT_TRUE(ragdoll->active_self());
    EXPECT_EQ(ragdoll->parent(), nullptr);
    EXPECT_TRUE(s.fail_panel->active_self());
    EXPECT_FALSE(GamePlayController::isWin);
}

}  // namespace
