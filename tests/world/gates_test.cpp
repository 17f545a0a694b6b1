// Terminal gates and the stay-trigger arrival detector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/GamePlayController.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "support/harness.h"
#include "world/FrontStayTrigger.h"
#include "world/RayCastControllerScript.h"
#include "world/TerminalGateOpener.h"

namespace {

using cb::Object;

// ---------------------------------------------------------------------------------------------
// Terminal gate

struct GateTest : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();
    Object* gate = nullptr;
    TerminalGateOpener* opener = nullptr;
    cb::Animator* left = nullptr;
    cb::Animator* right = nullptr;
    cb::Collider* bus = nullptr;
    cb::Collider* car = nullptr;

    void SetUp() override {
        gate = &w.create("TerminalGate");
        gate->add<cb::BoxCollider>().trigger = true;
        // The leaves must be created in this order, because the opener takes the gate's first
        // child as left and the second as right.
        left = &w.create("LeftLeaf", gate).add<cb::Animator>();
        right = &w.create("RightLeaf", gate).add<cb::Animator>();
        opener = &gate->add<TerminalGateOpener>();
        Object& b = w.create("BusBody");
        // The tag is what the opener goes by; the car below has none and must leave the gate
        // unmoved.
        b.set_tag("Bus");
        bus = &b.add<cb::BoxCollider>();
        car = &w.create("Car").add<cb::BoxCollider>();
        h.frames(1);
    }
    // These hand the event straight to the gate, so a test picks who enters or leaves without
    // moving anything or stepping physics.
    void enter(cb::Collider& c) { w.send_trigger_enter(*gate, c); }
    void leave(cb::Collider& c) { w.send_trigger_exit(*gate, c); }
    // After an opening or a closing the two flags are opposites. A gate that has had no event yet
    // has both false, so this check does not fit it.
    void expect_leaves(bool open, const std::string& when) {
        for (cb::Animator* leaf : {left, right}) {
            EXPECT_EQ(leaf->get_bool("DoorOpen"), open) << when;
            EXPECT_EQ(leaf->get_bool("DoorClose"), !open) << when;
        }
    }
};

TEST_F(GateTest, LeavesAreTheFirstTwoChildren) {
    EXPECT_EQ(opener->Left_Gate.get(), left);
    EXPECT_EQ(opener->Right_Gate.get(), right);
    // The flag reads the other way round from its name: true while the gate waits for a bus, false
    // from the bus entering until it leaves.
    EXPECT_TRUE(opener->isTriggerEntered);
}

TEST_F(GateTest, OpensForTheBusOnlyOnceUntilItLeavesAndEveryLeaveCloses) {
    enter(*car);
    EXPECT_FALSE(left->get_bool("DoorOpen"));
    EXPECT_TRUE(opener->isTriggerEntered);

    enter(*bus);
    expect_leaves(true, "after the bus entered");
    EXPECT_FALSE(opener->isTriggerEntered);

    // A second entry without a leave does not open again: shut the leaves by hand to see it.
    left->set_bool("DoorOpen", false);
    enter(*bus);
    EXPECT_FALSE(left->get_bool("DoorOpen"));

    leave(*car);
    EXPECT_FALSE(opener->isTriggerEntered) << "only the bus leaving closes";
    leave(*bus);
    expect_leaves(false, "after the bus left");
    EXPECT_TRUE(opener->isTriggerEntered);

    // A leave closes whether or not the gate was armed.
    left->set_bool("DoorOpen", true);
    // Each leaf now has one wrong flag: the left still says open, the right does not say closed.
    // The leave has to write both flags to put them right.
    right->set_bool("DoorClose", false);
    leave(*bus);
    expect_leaves(false, "after a second leave");

    // The leaves reset the flag, so the gate opens again for the next entry.
    enter(*bus);
    expect_leaves(true, "after the bus came back");
}

// ---------------------------------------------------------------------------------------------
// Stay-trigger detector

struct StayTriggerTest : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();
    Object* bus = nullptr;
    FrontStayTrigger* stay = nullptr;
    cb::Animator* door = nullptr;
    Object* view = nullptr;
    Object* door_camera = nullptr;
    cb::VehicleCamera* rig = nullptr;
    RayCastControllerScript* detector = nullptr;
    cb::Collider* pick_marker = nullptr;
    cb::Collider* drop_marker = nullptr;
    cb::Collider* kerb = nullptr;

    void SetUp() override {
        GamePlayController::isWin = false;
        Object& rig_object = w.create("CameraRig");
        // No test assigns the detector's chase view; the detector gets it from this rig, whose
        // first child it must be.
        rig_object.set_tag("VehicleCamera");
        rig = &rig_object.add<cb::VehicleCamera>();
        cb::VehicleCamera::instance = rig;
        view = &w.create("ChaseView", &rig_object);
        view->add<cb::Camera>();
        // Inactive at first, so that a test can see the arrival switch it on; the gate camera
        // below starts off for the same reason.
        view->set_active(false);
        // A second child makes taking the first one distinguishable from taking the last.
        w.create("SecondChild", &rig_object);

        bus = &w.create("Bus");
        bus->add<cb::BoxCollider>().trigger = true;
        door = &w.create("Door", bus).add<cb::Animator>();
        // Sits on the same bus to show that the stay trigger leaves its boarding flag alone.
        detector = &bus->add<RayCastControllerScript>();
        stay = &bus->add<FrontStayTrigger>();
        stay->GateAnim = door;
        door_camera = &w.create("GateCamera");
        stay->GateCamera = &door_camera->add<cb::Camera>();
        door_camera->set_active(false);

        Object& pick = w.create("PickMarker");
        pick.set_tag("FrontTrigger");
        pick_marker = &pick.add<cb::BoxCollider>();
        Object& drop = w.create("DropMarker");
        drop.set_tag("OutTrigger");
        drop_marker = &drop.add<cb::BoxCollider>();
        // Untagged, so staying in it must not count as an arrival.
        kerb = &w.create("Kerb").add<cb::BoxCollider>();
        h.frames(1);
    }
    // Delivers one step of a stay to the bus directly, so the markers need neither a position nor
    // an overlap.
    void stay_in(cb::Collider& c) { w.send_trigger_stay(*bus, c); }
};

TEST_F(StayTriggerTest, FindsTheChaseViewAsTheRigsFirstChild) {
    EXPECT_EQ(stay->vehiclecamera.get(), view);
    EXPECT_FALSE(stay->Inner_isTriggerEnter);
    EXPECT_FALSE(stay->Outer_isTriggerEnter);
}

TEST_F(StayTriggerTest, PickUpMarkerOpensTheDoorTwoAndAHalfSecondsLaterOnce) {
    stay_in(*kerb);
    EXPECT_FALSE(stay->Inner_isTriggerEnter);

    stay_in(*pick_marker);
    // The flag and the chase view change during the first stay event itself; only the door and its
    // camera wait.
    EXPECT_TRUE(stay->Inner_isTriggerEnter);
    EXPECT_TRUE(view->active_self());
    for (int i = 0; i < 5; ++i) stay_in(*pick_marker);  // every step of the stay

    // At 60 frames a second 2.5 s is 150 frames, so the door must still be shut after 149 and open
    // on the next.
    h.frames(149);
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    EXPECT_FALSE(door_camera->active_self());
    h.frames(1);  // 2.5 s
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_TRUE(door_camera->active_self());
    EXPECT_FALSE(view->active_self());

    // Neither the boarding flag nor the chase camera's view are this detector's business.
    EXPECT_FALSE(detector->PassengerCanMove);
    // These are the values of the chase view, so the rig was not turned for boarding as the ray
    // detector would turn it.
    EXPECT_EQ(rig->orbitX, 180.0f);
    EXPECT_EQ(rig->direction, 1.0f);

    // Handled once: the later stays were not queued as further openings.
    door->set_integer("GateOpen", 0);
    stay_in(*pick_marker);
    h.seconds(3);
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    EXPECT_FALSE(view->active_self());
    EXPECT_TRUE(door_camera->active_self()) << "nothing switches back";
}

TEST_F(StayTriggerTest, AnOpeningIsNotCancelledWhenTheBusDrivesOff) {
    stay_in(*pick_marker);
    h.frames(30);
    w.send_trigger_exit(*bus, *pick_marker);
    // With the 30 frames before the exit this makes 3 s since the arrival, past the 2.5 s delay.
    h.seconds(2.5);
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
}

TEST_F(StayTriggerTest, DropOffMarkerOpensTheDoorAndStartsTheReleaseOnItsOwnComponent) {
    h.prefs().set_int("Level", 1);
    Object& mission = w.create("GamePlayController");
    mission.set_active(false);
    GamePlayController::instance = &mission.add<GamePlayController>();
    Object& point = w.create("DropPoint");
    auto& out = point.add<Passenger_Out>();
    Object& leaving = w.create("Leaving");
    leaving.set_active(false);
    // With a single leaving figure, the first release step is also the last and wins the game.
    out.Passenger.emplace_back(&leaving);
    h.frames(1);
    ASSERT_EQ(Passenger_Out::instance.get(), &out);

    stay_in(*drop_marker);
    // A repeated stay must not queue a second opening.
    stay_in(*drop_marker);
    EXPECT_TRUE(stay->Outer_isTriggerEnter);
    // Each marker has its own flag, so a drop-off does not use up the pick-up.
    EXPECT_FALSE(stay->Inner_isTriggerEnter);
    h.frames(149);
    EXPECT_FALSE(out.stopPassenger_Courtine);
    // The 150th frame opens the door and starts the release together, so the 1.5 s to the first
    // step count from here: 89 frames without a win, then one more.
    h.frames(1);
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_TRUE(door_camera->active_self());
    EXPECT_TRUE(out.stopPassenger_Courtine);

    h.frames(89);
    EXPECT_FALSE(GamePlayController::isWin);
    h.frames(1);  // 1.5 s after the opening: the one leaving figure, and the win
    EXPECT_TRUE(GamePlayController::isWin);

    // The routine belongs to the detector: it ends with the detector's object.
    GamePlayController::isWin = false;
    // Back to the first figure, so that the release below would win again if it were allowed to
    // run.
    out.index = 0;
    stay->gateOpen_Out();
    bus->set_active(false);
    // Longer than the 1.5 s to the first step, so a routine that outlived the inactive bus would
    // have set the win flag.
    h.seconds(2);
    EXPECT_FALSE(GamePlayController::isWin);
}

// ---------------------------------------------------------------------------------------------
// With real physics: a bus (a kinematic body moved by its transform) driving through volumes.

struct DrivingBus {
    Object* root = nullptr;
    Object* body = nullptr;
    // The pointers refer to objects that the world creates and keeps; the struct is only a handle
    // and can be copied freely.
    static DrivingBus make(cb::World& w, cb::Vec3 at) {
        DrivingBus b;
        b.root = &w.create("Bus");
        b.root->set_tag("Player");
        b.root->set_position(at);
        b.root->add<cb::Rigidbody>().kinematic = true;
        b.body = &w.create("BusBody", b.root);
        // The collider sits on this child, so the tag that matters to the gate is set here and not
        // on the root, which carries a different one.
        b.body->set_tag("Bus");
        b.body->add<cb::BoxCollider>().size = {2.5f, 3, 11};
        return b;
    }
};

TEST(GatePhysics, TheGateOpensAsTheBusDrivesInAndClosesBehindIt) {
    cb::test::Harness h;
    cb::World& w = h.world();
    Object& gate = w.create("TerminalGate");
    gate.set_position({0, 1.5f, 0});
    auto& volume = gate.add<cb::BoxCollider>();
    volume.trigger = true;
    // The volume reaches 2 along z and the bus 5.5, so they overlap while the bus is within 7.5 of
    // the gate. The checks at 5 and 10 keep 2.5 clear of that edge on both sides.
    volume.size = {8, 3, 4};
    auto& left = w.create("LeftLeaf", &gate).add<cb::Animator>();
    auto& right = w.create("RightLeaf", &gate).add<cb::Animator>();
    gate.add<TerminalGateOpener>();
    DrivingBus bus = DrivingBus::make(w, {0, 1.5f, -30});
    h.frames(2);

    // Drive along +z at 12 m/s and note the gate's state each frame.
    std::string states;
    for (int i = 0; i < 300; ++i) {
        // 12 m/s over a 60th of a second is 0.2 m, and 300 frames take the bus from z = -30 to
        // about 30, right through the gate.
        bus.root->translate({0, 0, 0.2f});
        h.frames(1);
        const char now = left.get_bool("DoorOpen") ? 'o' : (left.get_bool("DoorClose") ? 'c' : '-');
        EXPECT_EQ(right.get_bool("DoorOpen"), left.get_bool("DoorOpen"));
        EXPECT_EQ(right.get_bool("DoorClose"), left.get_bool("DoorClose"));
        // Only changes are noted, so the expected string means exactly one opening and one
        // closing, with neither flag set before the bus arrives.
        if (states.empty() || states.back() != now) states += now;
        const float z = bus.root->position().z;
        if (z > -5 && z < 5) {
            EXPECT_EQ(now, 'o') << "overlapping at z " << z;
        }
        if (z > 10) {
            EXPECT_EQ(now, 'c') << "left behind at z " << z;
        }
    }
    EXPECT_EQ(states, "-oc");
}

TEST(StayTriggerPhysics, StandingOnEachMarkerOpensTheDoorTwoAndAHalfSecondsAfterArriving) {
    cb::test::Harness h;
    cb::World& w = h.world();
    h.prefs().set_int("Level", 0);
    GamePlayController::isWin = false;
    Object& mission = w.create("GamePlayController");
    mission.set_active(false);
    GamePlayController::instance = &mission.add<GamePlayController>();

    Object& rig = w.create("CameraRig");
    rig.set_tag("VehicleCamera");
    Object& view = w.create("ChaseView", &rig);
    view.set_active(false);
    auto put_marker = [&](const char* name, const char* tag, float x) {
        Object& m = w.create(name);
        m.set_tag(tag);
        m.set_position({x, 0.05f, 0});
        auto& box = m.add<cb::BoxCollider>();
        // The marker is a trigger, so the bus drives through it.
        box.trigger = true;
        box.size = {3, 0.1f, 12};
    };
    put_marker("PickMarker", "FrontTrigger", 0);
    put_marker("DropMarker", "OutTrigger", 40);
    Object& point = w.create("DropPoint");
    auto& out = point.add<Passenger_Out>();

    DrivingBus bus = DrivingBus::make(w, {-30, 1.5f, 0});
    Object& sensor = w.create("FrontSensor", bus.root);
    auto& sensor_box = sensor.add<cb::BoxCollider>();
    sensor_box.trigger = true;
    sensor_box.size = {2, 2, 2};
    // The root rides at 1.5, so the sensor's centre is at 0.3 and its box spans -0.7 to 1.3, which
    // takes in the thin marker lying between 0 and 0.1.
    sensor.set_local_position({0, -1.2f, 0});
    auto& door = w.create("Door", bus.root).add<cb::Animator>();
    auto& stay = sensor.add<FrontStayTrigger>();
    stay.GateAnim = door;
    Object& door_view = w.create("GateCamera");
    stay.GateCamera = &door_view.add<cb::Camera>();
    door_view.set_active(false);
    h.frames(2);
    ASSERT_EQ(stay.vehiclecamera.get(), &view);

    // Drives to x, then returns the game clock of the first frame in which `flag` was set.
    auto drive_to = [&](float x, const bool& flag) {
        double seen = -1;
        while (bus.root->position().x < x) {
            bus.root->translate({0.2f, 0, 0});
            h.frames(1);
            if (flag && seen < 0) seen = w.game_clock();
        }
        for (int i = 0; i < 10 && seen < 0; ++i) {
            h.frames(1);
            if (flag) seen = w.game_clock();
        }
        return seen;
    };
    // The sensor touches the marker from about x = -2.5, so the delay is already running while the
    // bus covers the last metres; that is why the clock of the first sighting is returned.
    const double arrived = drive_to(0, stay.Inner_isTriggerEnter);
    ASSERT_GE(arrived, 0) << "the marker was noticed";
    EXPECT_TRUE(view.active_self());
    // Stops checking 0.02 s early, a little more than one frame, so that rounding in the clock
    // cannot decide the result. The two frames after the loop carry the clock past 2.5 s.
    while (w.game_clock() < arrived + 2.5 - 0.02) {
        EXPECT_EQ(door.get_integer("GateOpen"), 0) << "at " << w.game_clock();
        h.frames(1);
    }
    h.frames(2);
    EXPECT_EQ(door.get_integer("GateOpen"), 1);
    EXPECT_TRUE(door_view.active_self());
    EXPECT_FALSE(view.active_self());
    // The pick-up has left the drop-off flag unset, so the second drive can wait for it to change.
    EXPECT_FALSE(stay.Outer_isTriggerEnter);

    const double at_drop = drive_to(40, stay.Outer_isTriggerEnter);
    ASSERT_GE(at_drop, 0);
    while (w.game_clock() < at_drop + 2.45) h.frames(1);
    EXPECT_FALSE(out.stopPassenger_Courtine);
    // From roughly 2.45 s after the arrival to 2.55 s, which brackets the moment the release
    // starts.
    h.seconds(0.1);
    EXPECT_TRUE(out.stopPassenger_Courtine);
    // No figures are waiting, so the win comes with the first release step, 1.5 s after the
    // opening.
    h.seconds(1.6);
    EXPECT_TRUE(GamePlayController::isWin);
}

}  // namespace
