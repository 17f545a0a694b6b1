// The arrival detector: door openings and the boarding camera view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mission/GamePlayController.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "support/harness.h"
#include "world/RayCastControllerScript.h"
#include "world/VehicleCameraViews.h"

namespace {

using cb::Object;

// Checks when a bus counts as properly stopped on a marker, and what opening its door then sets
// off. The base fixture holds a harness and its world. One derived fixture adds a door and a
// camera and calls the opening methods directly; the other lays colliders on the ground and lets
// the progress build up frame by frame. Tests place objects, step frames and read the components'
// public fields. The win flag and the registered camera are static, so both derived fixtures set
// them again before each test.
struct ArrivalTest : ::testing::Test {
    // Must stay declared before the world reference, which is initialised from it.
    cb::test::Harness h;
    cb::World& w = h.world();
};

TEST_F(ArrivalTest, TheLatestDetectorToWakeIsTheOneRegistered) {
    auto& first = w.create("Bus0").add<RayCastControllerScript>();
    EXPECT_EQ(RayCastControllerScript::instance.get(), &first);
    EXPECT_FALSE(first.PassengerCanMove);
    auto& second = w.create("Bus1").add<RayCastControllerScript>();
    EXPECT_EQ(RayCastControllerScript::instance.get(), &second);
    w.destroy(second.object());
    // The slot is read one frame later, so the test does not demand that it empties during the
    // destroy call itself.
    h.frames(1);
    EXPECT_FALSE(RayCastControllerScript::instance) << "a destroyed detector leaves the slot empty";
}

TEST_F(ArrivalTest, BoardingAndChaseViewsOfTheCamera) {
    Object& rig = w.create("CameraRig");
    auto& camera = rig.add<cb::VehicleCamera>();
    Object& controls = w.create("BusControls");
    camera.BusControls = &controls;

    // The boarding view sets both orbit angles, flips the direction and hides the driving
    // controls; CameraOFF below must undo all four.
    CameraON(camera);
    EXPECT_EQ(camera.orbitX, 220.0f);
    EXPECT_EQ(camera.orbitY, -15.0f);
    EXPECT_EQ(camera.direction, -1.0f);
    EXPECT_FALSE(controls.active_self());

    CameraOFF(camera);
    EXPECT_EQ(camera.orbitX, 180.0f);
    EXPECT_EQ(camera.orbitY, 0.0f);
    EXPECT_EQ(camera.direction, 1.0f);
    EXPECT_TRUE(controls.active_self());

    camera.BusControls = nullptr;  // a rig without controls still turns
    CameraON(camera);
    EXPECT_EQ(camera.orbitX, 220.0f);
}

// No object here has a collider, so a downward ray finds no marker and the opening methods run
// only when a test calls them.
struct DoorTest : ArrivalTest {
    RayCastControllerScript* detector = nullptr;
    cb::Animator* door = nullptr;
    cb::VehicleCamera* camera = nullptr;
    Object* controls = nullptr;

    void SetUp() override {
        GamePlayController::isWin = false;
        Object& bus = w.create("Bus");
        door = &w.create("Door", &bus).add<cb::Animator>();
        detector = &bus.add<RayCastControllerScript>();
        detector->GateAnim = door;
        detector->Bus = &bus;
        camera = &w.create("CameraRig").add<cb::VehicleCamera>();
        cb::VehicleCamera::instance = camera;
        controls = &w.create("BusControls");
        camera->BusControls = controls;
        h.frames(1);
    }
};

TEST_F(DoorTest, PickUpOpeningOpensTheDoorTurnsTheCameraAndLetsPassengersWalk) {
    detector->call("gateOpen_In");
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_EQ(camera->orbitX, 220.0f);
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(detector->PassengerCanMove);
}

TEST_F(DoorTest, DropOffOpeningAlsoStartsTheReleaseAndHandsItsHandleOver) {
    h.prefs().set_int("Level", 0);
    Object& mission = w.create("GamePlayController");
    // The object is made inactive before the component is added, and the instance slot is filled
    // by hand.
    mission.set_active(false);
    GamePlayController::instance = &mission.add<GamePlayController>();
    Object& point = w.create("DropPoint");
    auto& out = point.add<Passenger_Out>();
    for (int i = 0; i < 2; ++i) {
        Object& t = w.create("Leaving" + std::to_string(i));
        t.set_active(false);
        out.Passenger.emplace_back(&t);
    }
    // The drop-off point is complete, figures included, before this frame runs; nothing in the
    // test fills its instance slot.
    h.frames(1);

    detector->PassengerCanMove = true;  // set since the pick-up; setting it again changes nothing
    detector->call("gateOpen_Out");
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_EQ(camera->direction, -1.0f);
    EXPECT_TRUE(detector->PassengerCanMove);
    ASSERT_TRUE(out.stopPassenger_Courtine);

    // The release belongs to the detector: stopping it through the stored handle ends it.
    h.frames(100);
    // 100 frames at 60 a second is about 1.67 s, just past the first release step at 1.5 s, so one
    // of the two figures has been handled.
    EXPECT_EQ(out.index, 1);
    detector->stop_routine(out.stopPassenger_Courtine);
    // Long enough to show that the second figure is not released once the routine has stopped,
    // which is also why the game is not won.
    h.seconds(3);
    EXPECT_EQ(out.index, 1);
    EXPECT_FALSE(GamePlayController::isWin);
}

TEST_F(DoorTest, DropOffOpeningWithoutADropOffPointOnlyOpensTheDoor) {
    detector->gateOpen_Out();
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    // Twice the 1.5 s that a release needs for its first step, so a release started by mistake
    // would show up as a win.
    h.seconds(3);
    EXPECT_FALSE(GamePlayController::isWin);
}

// ---------------------------------------------------------------------------------------------
// The downward ray over real colliders: a road, a pick-up marker and a drop-off marker lying on
// it, and the detector on a bus standing above them.

struct RayTest : ArrivalTest {
    Object* bus = nullptr;
    RayCastControllerScript* detector = nullptr;
    Object* panel = nullptr;
    cb::Image* bar = nullptr;
    cb::Animator* door = nullptr;
    // An opening destroys the marker it was made on, so tests look for it by name afterwards and
    // do not use this pointer.
    Object* pick = nullptr;
    Object* drop = nullptr;
    cb::VehicleCamera* camera = nullptr;

    static constexpr cb::Vec3 kPick{0, 1.5f, 0};
    static constexpr cb::Vec3 kDrop{30, 1.5f, 0};
    // Clear of both markers, which reach 1.5 to each side in x and 6 in z: the ray meets the road
    // here.
    static constexpr cb::Vec3 kRoad{15, 1.5f, 20};
    // The road ends 100 from the origin in x and z, so there is nothing at all under the bus here.
    static constexpr cb::Vec3 kNowhere{500, 1.5f, 500};

    void SetUp() override {
        GamePlayController::isWin = false;
        Object& road = w.create("Road");
        // Half of the height of 1 puts the road's surface at y = 0. The markers span 0 to 0.1, so
        // a ray from above meets a marker before the road.
        road.set_position({0, -0.5f, 0});
        road.add<cb::BoxCollider>().size = {200, 1, 200};
        pick = &marker("PickMarker", "FrontTrigger", {0, 0.05f, 0});
        drop = &marker("DropMarker", "OutTrigger", {30, 0.05f, 0});

        Object& canvas = w.create("Canvas");
        panel = &w.create("pickbarPanel", &canvas);
        auto& panel_image = panel->add<cb::Image>();
        bar = &w.create("pickbar", panel).add<cb::Image>();
        bar->fill = cb::Image::Fill::horizontal;
        bar->fill_amount = 0;
        panel->set_active(false);

        camera = &w.create("CameraRig").add<cb::VehicleCamera>();
        cb::VehicleCamera::instance = camera;

        bus = &w.create("Bus");
        // Starts off the markers, so the frame at the end of this set-up adds no progress.
        bus->set_position(kRoad);
        door = &w.create("Door", bus).add<cb::Animator>();
        detector = &bus->add<RayCastControllerScript>();
        detector->pickbarPanel = &panel_image;
        detector->pickbar = bar;
        detector->GateAnim = door;
        detector->Bus = bus;
        h.frames(1);
    }
    Object& marker(const char* name, const char* tag, cb::Vec3 at) {
        Object& m = w.create(name);
        m.set_tag(tag);
        m.set_position(at);
        auto& box = m.add<cb::BoxCollider>();
        box.trigger = true;
        box.size = {3, 0.1f, 12};
        return m;
    }
    // Only places the bus; the detector reacts in the next frame that a test steps.
    void stand(cb::Vec3 at, float yaw = 0) {
        bus->set_position(at);
        bus->set_rotation(cb::Quat::euler(0, yaw, 0));
    }
    // The progress after n single-precision additions of 0.01.
    static float after(int n) {
        float f = 0;
        // Repeats the additions instead of multiplying, because rounding builds up with each one
        // and the tests compare for exact equality. After 100 steps the sum is slightly below 1.
        for (int i = 0; i < n; ++i) f += 0.01f;
        return f;
    }
};

TEST_F(RayTest, AnAlignedStopOpensTheDoorOnTheHundredAndFirstFrame) {
    stand(kPick);
    h.frames(1);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(detector->fillbaramount, 0.01f);
    EXPECT_EQ(bar->fill_amount, 0.01f);
    EXPECT_EQ(detector->angle, 0.0f);

    // 100 additions leave the progress a hair under 1, so the door is still shut; the next frame
    // is the one that opens it.
    h.frames(99);
    EXPECT_EQ(detector->fillbaramount, after(100));
    EXPECT_LT(detector->fillbaramount, 1.0f) << "still just below full";
    EXPECT_EQ(bar->fill_amount, after(100));
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    EXPECT_FALSE(detector->PassengerCanMove);
    EXPECT_NE(w.find("PickMarker"), nullptr);

    h.frames(1);  // the 101st
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_TRUE(detector->PassengerCanMove);
    EXPECT_EQ(camera->orbitX, 220.0f) << "boarding view";
    EXPECT_EQ(detector->fillbaramount, 0.0f);
    // The opening frame empties the progress but leaves the panel up. It is hidden a frame later,
    // when the ray reaches the road where the marker was.
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(w.find("PickMarker"), nullptr) << "the marker is gone";

    h.frames(1);  // the ray now meets the road
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(detector->fillbaramount, 0.0f);
    h.frames(200);
    EXPECT_EQ(detector->fillbaramount, 0.0f) << "a marker opens the door once";
}

TEST_F(RayTest, AlignedMeansLessThanFifteenDegreesOffTheMarkersHeading) {
    struct Case {
        float offset;  // marker heading minus bus heading, degrees
        float angle;   // the angle measured
        bool aligned;
    };
    // Offsets are folded into 0 to 180 degrees: -14.9 measures 14.9, and so does 345.1, as 360 -
    // 345.1. The limit itself, 15, already counts as misaligned.
    const std::vector<Case> cases{
        {0, 0, true},    {14.9f, 14.9f, true}, {-14.9f, 14.9f, true}, {345.1f, 14.9f, true},
        {15, 15, false}, {-15, 15, false},     {345, 15, false},      {15.1f, 15.1f, false},
        {90, 90, false}, {165, 165, false},    {180, 180, false},
    };
    // Several headings, some of which push the marker's heading past 360 (271.5 + 345.1 = 616.6),
    // show that only the difference matters.
    for (float heading : {0.0f, 30.0f, 90.0f, 200.0f, 271.5f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("bus heading " + std::to_string(heading) + ", offset " + std::to_string(c.offset));
            pick->set_rotation(cb::Quat::euler(0, heading + c.offset, 0));
            stand(kPick, heading);
            // Cleared by hand for each case, since a misaligned frame on this marker would keep
            // the progress and the panel of the case before.
            detector->fillbaramount = 0;
            panel->set_active(false);
            h.frames(1);
            EXPECT_NEAR(detector->angle, c.angle, 1e-4f);
            // The tolerance above would also accept a value just below 15, which would count as
            // aligned, so the boundary cases are compared exactly.
            if (c.angle == 15.0f) {
                EXPECT_EQ(detector->angle, 15.0f) << "exactly 15";
            }
            EXPECT_EQ(detector->fillbaramount, c.aligned ? 0.01f : 0.0f);
            EXPECT_EQ(panel->active_self(), c.aligned);
        }
    }
}

TEST_F(RayTest, MisalignedOnThePickUpMarkerKeepsThePanelAndTheProgress) {
    stand(kPick);
    h.frames(50);
    stand(kPick, 20);
    // The 30 misaligned frames add nothing. The 50 before and the 50 after make 100, so the door
    // opens on the single frame that follows.
    h.frames(30);
    EXPECT_EQ(detector->fillbaramount, after(50));
    EXPECT_TRUE(panel->active_self());
    EXPECT_NEAR(detector->angle, 20.0f, 1e-4f);
    stand(kPick, -5);
    h.frames(50);
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    h.frames(1);
    EXPECT_EQ(door->get_integer("GateOpen"), 1) << "the progress went on from where it stood";
}

TEST_F(RayTest, DrivingOffThePickUpMarkerResetsItsProgress) {
    stand(kPick);
    h.frames(50);
    stand(kRoad);
    // One frame on the road is enough to clear the progress. Had the 50 frames counted, the door
    // would open on the 51st frame after the return, not the 101st.
    h.frames(1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(detector->fillbaramount, 0.0f);
    stand(kPick);
    h.frames(100);
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    h.frames(1);
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
}

TEST_F(RayTest, MisalignedOnTheDropOffMarkerHidesThePanelAndResetsItsProgress) {
    stand(kDrop);
    h.frames(40);
    EXPECT_TRUE(panel->active_self()) << "hidden by the pick-up test, shown again by the drop-off test";
    EXPECT_EQ(detector->fillbarDropamount, after(40));
    EXPECT_EQ(bar->fill_amount, after(40));
    stand(kDrop, 20);
    // A single misaligned frame is enough here, unlike on the pick-up marker, where progress and
    // panel survive it.
    h.frames(1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(detector->fillbarDropamount, 0.0f);
}

TEST_F(RayTest, DrivingOffTheDropOffMarkerKeepsItsProgress) {
    h.prefs().set_int("Level", 0);
    Object& mission = w.create("GamePlayController");
    mission.set_active(false);
    GamePlayController::instance = &mission.add<GamePlayController>();
    auto& out = w.create("DropPoint").add<Passenger_Out>();
    h.frames(1);

    stand(kDrop);
    h.frames(60);
    stand(kRoad);
    // The road hides the panel but leaves the drop-off progress alone, the opposite of what it
    // does to the pick-up progress.
    h.frames(10);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(detector->fillbarDropamount, after(60));
    stand(kDrop, 3);
    // 60 frames from before and 40 now make 100, one short of opening; a 3 degree offset is still
    // within the limit.
    h.frames(40);
    EXPECT_EQ(door->get_integer("GateOpen"), 0);
    EXPECT_FALSE(out.stopPassenger_Courtine);
    h.frames(1);
    EXPECT_EQ(door->get_integer("GateOpen"), 1);
    EXPECT_TRUE(detector->PassengerCanMove);
    EXPECT_EQ(detector->fillbarDropamount, 0.0f);
    EXPECT_TRUE(out.stopPassenger_Courtine) << "the release started";
    EXPECT_EQ(w.find("DropMarker"), nullptr);
    // Just past the first release step at 1.5 s.
    h.seconds(1.6);
    EXPECT_TRUE(GamePlayController::isWin) << "no leaving figures: won at the first release step";
}

TEST_F(RayTest, AFrameWhoseRayMeetsNothingChangesNothing) {
    stand(kPick);
    h.frames(30);
    // Meeting nothing differs from meeting the road: over the road the pick-up progress would be
    // cleared and the panel hidden.
    stand(kNowhere);
    h.frames(20);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(detector->fillbaramount, after(30));
    stand(kDrop);
    h.frames(30);
    stand(kNowhere);
    h.frames(20);
    EXPECT_EQ(detector->fillbarDropamount, after(30));
    EXPECT_TRUE(panel->active_self());
}

}  // namespace
