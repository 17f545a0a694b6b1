/*
 * Checks the physics from the outside: small scenes are built in a world, stepped by hand, and the
 * positions, contact calls and ray hits are compared with numbers worked out from the box sizes.
 * The four suite names are aliases of one fixture, so a test starts with a new world; the tests of
 * late installation and determinism build further worlds of their own. Contacts are read from the
 * journal j, which the probes fill in call order, and several tests clear it once the opening
 * contacts are in, so that it then holds later calls only. Tests that count steps or derive speeds
 * pass kStepUs, while settling tests mostly use the fixture's shorter default frame. Ray casts and
 * overlap checks are also made with no step between a change and the question.
 */
#include <cstring>
#include <functional>

#include "runtime/physics/physics_fixture.h"

namespace cb::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Bodies = PhysicsFixture;
using Triggers = PhysicsFixture;
using Collisions = PhysicsFixture;
using Rays = PhysicsFixture;

// One physics step per frame keeps the step counting simple.
constexpr std::int64_t kStepUs = 20000;

// Bodies -----------------------------------------------------------------------------------------

TEST_F(Bodies, DynamicBoxFallsOntoTheGroundAndComesToRestOnIt) {
    ground();
    Object& crate = box("Crate", {0, 5, 0});
    Rigidbody& rb = body(crate, false);
    // Thirty default frames are half a second. The crate's bottom starts 4.5 m above the ground,
    // so it must still be falling here; a longer wait could find it already landed and fail the
    // speed check.
    frames(30);
    EXPECT_LT(crate.position().y, 5.0f) << "gravity pulls it down";
    EXPECT_LT(rb.velocity().y, -1.0f);
    seconds(3);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f) << "it rests with its bottom on the ground's top";
    EXPECT_NEAR(rb.velocity().length(), 0.0f, 0.05f);
}

// A kinematic body is moved by its object's transform, and its velocity has to be derived from
// those moves: 0.2 m in a 0.02 s step is 10 m/s.
TEST_F(Bodies, KinematicBodyFollowsItsTransformAndReportsItsVelocity) {
    Object& car = box("Car", {0, 0, 0});
    Rigidbody& rb = body(car, true);
    // One step at the starting place gives the physics a pose to measure the first move from.
    frames(1, kStepUs);
    for (int i = 1; i <= 10; ++i) {
        car.set_position({0, 0, 0.2f * static_cast<float>(i)});  // 10 m/s
        frames(1, kStepUs);
    }
    EXPECT_FLOAT_EQ(car.position().z, 2.0f) << "physics never moves a kinematic body";
    EXPECT_NEAR(rb.velocity().z, 10.0f, 1e-3f);
}

// Writing the position of a dynamic body must win over the simulated one, not be overwritten by it
// at the next frame.
TEST_F(Bodies, SettingTheTransformOfADynamicBodyTeleportsIt) {
    ground();
    Object& crate = box("Crate", {0, 0.5f, 0});
    body(crate, false);
    // The crate settles first, so the move is applied to a body the simulation already owns.
    seconds(0.5);
    // The target stays on the ground, which reaches 100 m from its middle along x and z, and y 0.5
    // keeps the crate's bottom on its top face. Nothing then pushes the crate sideways, hence the
    // tight tolerance.
    crate.set_position({30, 0.5f, -20});
    frames(1);
    EXPECT_NEAR(crate.position().x, 30, 1e-3f);
    EXPECT_NEAR(crate.position().z, -20, 1e-3f);
}

TEST_F(Bodies, SetVelocityAndForcesMoveAWeightlessBody) {
    Object& o = box("Puck", {0, 10, 0});
    Rigidbody& rb = body(o, false, false, 2);
    rb.set_velocity({3, 0, 0});
    // With no gravity and nothing to touch, 3 m/s over 50 steps of 0.02 s gives 3 m along x.
    frames(50, kStepUs);  // one second
    EXPECT_NEAR(o.position().x, 3, 0.05f);
    EXPECT_NEAR(o.position().y, 10, 1e-4f) << "no gravity";
    rb.add_force({0, 0, 200});  // 100 m/s^2 on 2 kg over one 0.02 s step: 2 m/s
    frames(1, kStepUs);
    EXPECT_NEAR(rb.velocity().z, 2, 0.01f);
}

TEST_F(Bodies, SwitchingToKinematicHoldsTheBodyAndBackLetsItGoFromRest) {
    ground();
    Object& o = box("Crate", {0, 0.5f, 0});
    Rigidbody& rb = body(o, false);
    rb.set_velocity({5, 0, 0});
    // Five steps are 0.1 s, so the crate is still sliding when it is switched to kinematic.
    frames(5, kStepUs);
    rb.kinematic = true;
    // A step runs with the flag set before the position is sampled, so the comparison below starts
    // from a body that is already held.
    frames(1, kStepUs);
    const Vec3 held = o.position();
    frames(20, kStepUs);
    // Exact equality is meant: a held body may not drift even by rounding.
    EXPECT_EQ(o.position(), held);
    rb.kinematic = false;
    frames(20, kStepUs);
    // Were the 5 m/s kept, 20 steps of 0.02 s would carry the crate up to 2 m, far beyond the 0.01
    // m allowed.
    EXPECT_NEAR(o.position().x, held.x, 0.01f) << "released at rest, not with its old speed";
}

// The bus has a body but no collider of its own; the shell's box has to hold it up.
TEST_F(Bodies, ColliderOnAChildBelongsToTheParentsBody) {
    ground();
    Object& bus = world.create("Bus");
    bus.set_position({0, 3, 0});
    body(bus, false);
    Object& shell = box("Shell", {0, 3.5f, 0}, {2, 1, 4});
    // The shell is placed in world space and parented afterwards, and the expected heights need
    // set_parent to keep that place: 3.5 under a parent at 3 becomes an offset of 0.5. The box is
    // 1 m high, so its bottom is level with the bus's origin, which therefore comes to rest at y
    // 0.
    shell.set_parent(&bus);
    seconds(3);
    EXPECT_NEAR(bus.position().y, 0.0f, 0.02f) << "the child's box, 0.5 m above the origin, rests on the ground";
    EXPECT_NEAR(shell.position().y, 0.5f, 0.02f);
}

// Triggers ---------------------------------------------------------------------------------------

TEST_F(Triggers, EnterStayAndExitReachBothSides) {
    // The zone spans -2 to 2 on each axis and the car at x 10 starts at 9.5, so the first three
    // steps must leave the journal empty.
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& car = box("Car", {10, 0, 0});
    body(car, true);
    probe(zone, "zone");
    auto& car_probe = probe(car, "car");
    frames(3, kStepUs);
    EXPECT_THAT(j, IsEmpty());

    car.set_position({0, 0, 0});
    frames(1, kStepUs);
    // ElementsAre fixes the order as well as the content: the trigger's own object is told before
    // the one that entered.
    EXPECT_THAT(j, ElementsAre("zone: enter Car", "car: enter Zone"));
    frames(5, kStepUs);
    // The step that sends the enter sends no stay, so five further steps count exactly five.
    EXPECT_EQ(car_probe.stays, 5) << "stay comes in every later step";
    EXPECT_EQ(zone.get<ContactProbe>()->stays, 5);

    j.clear();
    car.set_position({10, 0, 0});
    frames(1, kStepUs);
    EXPECT_THAT(j, ElementsAre("zone: exit Car", "car: exit Zone"));
    frames(3, kStepUs);
    EXPECT_EQ(j.size(), 2u) << "nothing more once apart";
}

TEST_F(Triggers, DeactivatingAnObjectInsideATriggerSendsTheExit) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& car = box("Car", {0, 0, 0});
    body(car, true);
    probe(zone, "zone");
    probe(car, "car");
    frames(2, kStepUs);
    // Drops the enter calls of the first steps, leaving the journal to what the deactivation
    // causes.
    j.clear();
    car.set_active(false);
    frames(1, kStepUs);
    EXPECT_THAT(j, ElementsAre("zone: exit Car")) << "the inactive side hears nothing";
    car.set_active(true);
    frames(1, kStepUs);
    // The journal was not cleared in between, so the first entry is the exit from before;
    // reactivation inside the zone counts as a new enter for both sides.
    EXPECT_THAT(j, ElementsAre("zone: exit Car", "zone: enter Car", "car: enter Zone"));
}

TEST_F(Triggers, DisablingAColliderInsideATriggerSendsTheExitToBothSides) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& car = box("Car", {0, 0, 0});
    body(car, true);
    probe(zone, "zone");
    probe(car, "car");
    frames(2, kStepUs);
    j.clear();
    // Only the collider is switched off. The zone's object and probe stay active, so unlike a
    // deactivated object the zone still hears its own exit.
    zone.get<BoxCollider>()->set_enabled(false);
    frames(1, kStepUs);
    EXPECT_THAT(j, ElementsAre("zone: exit Car", "car: exit Zone"));
    frames(3, kStepUs);
    // The exit must not repeat while the collider stays off, though the boxes still overlap.
    EXPECT_EQ(j.size(), 2u);
    zone.get<BoxCollider>()->set_enabled(true);
    frames(1, kStepUs);
    // Contains is used because the two earlier exits are still in the journal; this checks the
    // zone's enter alone, not the order of the calls.
    EXPECT_THAT(j, Contains("zone: enter Car"));
}

TEST_F(Triggers, TheOtherSidesColliderIsPassed) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& car = box("Car", {0, 0, 0});
    car.set_tag("Bus");
    body(car, true);
    auto& c = probe(zone, "zone");
    frames(1, kStepUs);
    // Stops the test here if no enter came, since the checks below follow the pointer.
    ASSERT_NE(c.entered, nullptr);
    EXPECT_EQ(c.entered, car.get<BoxCollider>());
    EXPECT_TRUE(c.entered->object().compare_tag("Bus"));
}

// The door is a trigger on a child of a bus that has the body. The person, x 1.25 to 1.75, stands
// within the door's 1 to 2 and clear of the shell, which ends at x 1, so the door is the only part
// of the bus that meets it.
TEST_F(Triggers, ATriggerRidingOnABodyTellsTheBodysObjectToo) {
    ground();
    Object& bus = world.create("Bus");
    body(bus, false);
    Object& shell = box("Shell", {0, 1.5f, 0}, {2, 2, 4});
    shell.set_parent(&bus);
    Object& door = box("Door", {1.5f, 1.2f, 0}, {1, 2, 1}, true);
    door.set_parent(&bus);
    Object& person = box("Person", {1.5f, 1, 0}, {0.5f, 1.8f, 0.5f});  // no body: static
    probe(bus, "bus");
    probe(door, "door");
    probe(person, "person");
    // A single step is enough for the enter and leaves the bus almost no time to fall away from
    // where it was placed.
    frames(1, kStepUs);
    // The trigger's object hears first, then the object of the body it rides on, then the other
    // side. The person hears once, and is given the door, not the bus.
    EXPECT_THAT(j, ElementsAre("door: enter Person", "bus: enter Person", "person: enter Door"));
}

// A pair needs a body on at least one side. The boxes overlap from the start, and moving one of
// them by its transform does not make the pair count either.
TEST_F(Triggers, TwoCollidersWithoutABodyNeverMeet) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& post = box("Post", {0, 0, 0});
    probe(zone, "zone");
    probe(post, "post");
    frames(3, kStepUs);
    post.set_position({0.5f, 0, 0});
    frames(3, kStepUs);
    EXPECT_THAT(j, IsEmpty());
}

TEST_F(Triggers, ABodysTriggerDoesNotMeetItsOwnBody) {
    Object& bus = box("Bus", {0, 0, 0}, {2, 2, 6});
    body(bus, true);
    Object& door = box("Door", {0, 0, 0}, {1, 1, 1}, true);
    // Parenting makes the door part of the bus's body. It lies wholly inside the bus's own box, so
    // without the rule that a body's parts ignore one another both probes would write an enter.
    door.set_parent(&bus);
    probe(bus, "bus");
    probe(door, "door");
    frames(3, kStepUs);
    EXPECT_THAT(j, IsEmpty());
}

// Collisions -------------------------------------------------------------------------------------

TEST_F(Collisions, DynamicAndKinematicBoxesMeetWithTheOthersTag) {
    // Along z the bus reaches from -2 to 2 and the car from 2.5 to 6.5, a gap of 0.5 m. The car
    // covers 0.1 m a step, so it arrives after about five of the twenty steps and pushes for the
    // rest.
    ground();
    Object& bus = box("Bus", {0, 0.5f, 0}, {2, 1, 4});
    bus.set_tag("Player");
    body(bus, false, true, 1000);
    Object& car = box("Car", {0, 0.5f, 4.5f}, {2, 1, 4});
    car.set_tag("TrafficCar");
    body(car, true);
    auto& bus_probe = probe(bus, "bus");
    auto& car_probe = probe(car, "car");
    frames(10, kStepUs);
    EXPECT_THAT(j, ElementsAre("bus: collision Ground")) << "the bus stands on the ground; the car is not there yet";
    // The first entry is the ground's tag; it is removed so that the list below can hold the car's
    // alone.
    bus_probe.collision_tags.clear();
    for (int i = 0; i < 20; ++i) {  // the car drives into the bus at 5 m/s
        car.translate({0, 0, -0.1f});
        frames(1, kStepUs);
    }
    EXPECT_THAT(bus_probe.collision_tags, ElementsAre("TrafficCar")) << "collision enter comes once";
    EXPECT_THAT(car_probe.collision_tags, ElementsAre("Player"));
    EXPECT_LT(bus.position().z, -0.05f) << "the car pushed the bus";
}

TEST_F(Collisions, CollisionCarriesTheOthersColliderAndAPoint) {
    Object& floor = ground();
    Object& crate = box("Crate", {0, 2, 0});
    body(crate, false);
    auto& c = probe(crate, "crate");
    seconds(2);
    // One hit also means the crate did not leave the floor and land again, and it guards the
    // indexing below.
    ASSERT_EQ(c.hits.size(), 1u);
    EXPECT_EQ(c.hits[0].other, &floor);
    EXPECT_EQ(c.hits[0].collider, floor.get<BoxCollider>());
    EXPECT_NEAR(c.hits[0].point.y, 0, 0.05f);
    // The relative velocity is the other side's less one's own: the floor's 0 minus the crate's
    // negative y gives a positive y.
    EXPECT_GT(c.hits[0].relative_velocity.y, 1.0f) << "the floor comes up at the falling crate";
}

// At x 0.2 the car spans -0.3 to 0.7 and cuts into the wall's -0.5 to 0.5. Neither side is a
// trigger and neither is moved by forces, so the overlap must pass without a call.
TEST_F(Collisions, KinematicIntoStaticIsNotACollision) {
    Object& wall = box("Wall", {0, 0, 0}, {1, 4, 4});
    Object& car = box("Car", {3, 0, 0});
    body(car, true);
    probe(wall, "wall");
    probe(car, "car");
    car.set_position({0.2f, 0, 0});
    frames(3, kStepUs);
    EXPECT_THAT(j, IsEmpty());
}

TEST_F(Collisions, ACollisionWithAChildColliderReachesTheBodysObject) {
    ground();
    Object& bus = world.create("Bus");
    bus.set_tag("Player");
    body(bus, false, true, 1000);
    // Body and collider sit on different objects with different tags, so the checks below can tell
    // which of the two a collision reports.
    Object& shell = box("BusCollider", {0, 0.75f, 0}, {2, 1.5f, 6});
    shell.set_tag("Bus");
    shell.set_parent(&bus);
    // The car's box starts at z 4, 1 m ahead of the shell's end at z 3, and meets it about halfway
    // through the twenty moves. Its bottom is at y 0.05, just off the ground.
    Object& car = box("Car", {0, 0.8f, 6}, {2, 1.5f, 4});
    car.set_tag("TrafficCar");
    body(car, true);
    auto& bus_probe = probe(bus, "bus");
    auto& car_probe = probe(car, "car");
    frames(5, kStepUs);
    bus_probe.collision_tags.clear();
    for (int i = 0; i < 20; ++i) {
        car.translate({0, 0, -0.1f});
        frames(1, kStepUs);
    }
    // The probe is on the bus, which has no collider; it hears the call because the shell belongs
    // to its body.
    EXPECT_THAT(bus_probe.collision_tags, ElementsAre("TrafficCar"));
    EXPECT_THAT(car_probe.collision_tags, ElementsAre("Bus")) << "the other is the collider's object";
}

// A box's shape against another's, without the simulation: turned, scaled, switched off.
TEST_F(Triggers, BoxesTellWhetherTheyOverlapAsTheyStandNow) {
    // The scale multiplies a box 2 m on a side, so a scale of 5 along x gives a half width of 5.
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 euler;
        Vec3 scale;
        bool overlaps;
    };
    // The fixed box reaches 1 from its centre. Turned 45 degrees, the other's corner reaches
    // 1.414: from 2.3 it comes in to 0.886 and overlaps, from 2.5 only to 1.086. At 1.8, 1.8 the
    // spans overlap on x and z, but along the diagonal the centres are 2.546 apart against 1.414 +
    // 1 = 2.414, so a test of the fixed box's axes alone would wrongly report an overlap. Faces
    // that just touch count as overlapping.
    const Case cases[] = {
        {"inside", {0.5f, 0, 0}, {}, {1, 1, 1}, true},
        {"faces touching", {2, 0, 0}, {}, {1, 1, 1}, true},
        {"a gap beside it", {2.05f, 0, 0}, {}, {1, 1, 1}, false},
        {"turned 45 degrees, its corner reaching in", {2.3f, 0, 0}, {0, 45, 0}, {1, 1, 1}, true},
        {"turned 45 degrees, clear of it", {2.5f, 0, 0}, {0, 45, 0}, {1, 1, 1}, false},
        {"turned, on the diagonal: only its own face tells them apart", {1.8f, 0, 1.8f}, {0, 45, 0}, {1, 1, 1}, false},
        {"scaled up to reach it", {4, 0, 0}, {}, {5, 1, 1}, true},
        {"above it", {0, 2.1f, 0}, {}, {1, 1, 1}, false},
    };
    Object& fixed = box("Fixed", {0, 0, 0}, {2, 2, 2}, true);
    Object& other = box("Other", {0, 0, 0}, {2, 2, 2});
    for (const Case& c : cases) {
        // Position, turn and scale are all set for every case, so nothing carries over from the
        // one before. No step is run: overlaps has to read the transforms as they are now.
        other.set_position(c.at);
        other.set_euler_angles(c.euler);
        other.set_local_scale(c.scale);
        // Asked both ways round, since the answer may not depend on which box is the caller.
        EXPECT_EQ(fixed.get<BoxCollider>()->overlaps(*other.get<BoxCollider>()), c.overlaps) << c.what;
        EXPECT_EQ(other.get<BoxCollider>()->overlaps(*fixed.get<BoxCollider>()), c.overlaps) << c.what;
    }
    // The last case left the boxes apart, so they are made to overlap again before the collider is
    // switched off.
    other.set_position({0.5f, 0, 0});
    other.set_euler_angles({});
    other.set_local_scale({1, 1, 1});
    fixed.get<BoxCollider>()->set_enabled(false);
    EXPECT_TRUE(fixed.get<BoxCollider>()->overlaps(*other.get<BoxCollider>()))
        << "switched off, it still has its shape";
}

// Rays -------------------------------------------------------------------------------------------

TEST_F(Rays, DownwardRayFromAboveAStopMarkerReturnsTheMarker) {
    ground();
    Object& marker = box("Marker", {2, 0.05f, 3}, {3, 0.1f, 12}, true);
    marker.set_tag("FrontTrigger");
    // The marker is a trigger and its top, at 0.1, lies just above the ground's, so the ray must
    // both see triggers and choose the nearer hit: 5 - 0.1 gives the distance 4.9. No step has run
    // since the objects were made.
    const auto hit = world.physics().ray_cast({2, 5, 4}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, marker.get<BoxCollider>());
    EXPECT_EQ(hit->object, &marker);
    EXPECT_TRUE(hit->collider->object().compare_tag("FrontTrigger"));
    EXPECT_NEAR(hit->point.y, 0.1f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 2, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    EXPECT_NEAR(hit->distance, 4.9f, 1e-4f);
}

TEST_F(Rays, ARayDoesNotSeeTheColliderItStartsIn) {
    Object& floor = ground();
    Object& bus = box("Bus", {0, 1.9f, 0}, {2.5f, 3, 11});
    body(bus, true);
    Object& marker = box("Marker", {0, 0.05f, 0}, {3, 0.1f, 12}, true);
    // The bus spans y 0.4 to 3.4 and the ray starts at 1.5, so its own box must be passed over in
    // favour of the marker below.
    const auto hit = world.physics().ray_cast({0, 1.5f, 0}, {0, -1, 0});  // from inside the bus
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &marker);
    marker.set_active(false);
    const auto below = world.physics().ray_cast({0, 1.5f, 0}, {0, -1, 0});
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->object, &floor) << "an inactive collider is not seen";
}

TEST_F(Rays, MaxDistanceAndMissesAndRotatedBoxes) {
    ground();
    Object& slab = box("Slab", {0, 10, 0}, {4, 1, 4});
    // The slab's top is at 10.5, 9.5 m below the start: out of reach with a limit of 5, within
    // reach with 10.
    EXPECT_FALSE(world.physics().ray_cast({0, 20, 0}, {0, -1, 0}, 5).has_value());
    EXPECT_TRUE(world.physics().ray_cast({0, 20, 0}, {0, -1, 0}, 10).has_value());
    EXPECT_FALSE(world.physics().ray_cast({0, 20, 0}, {0, 1, 0}).has_value()) << "nothing above";
    slab.set_rotation(Quat::euler(0, 0, 45));
    // The direction is not of unit length, and the normal must still come back as 1. Tilted by 45
    // degrees, the slab's top has a normal with an x of 0.707 either way; abs leaves the side
    // open.
    const auto hit = world.physics().ray_cast({0, 20, 0}, {0, -2, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &slab);
    EXPECT_NEAR(hit->normal.length(), 1, 1e-4f);
    EXPECT_NEAR(std::abs(hit->normal.x), std::sqrt(0.5f), 1e-3f) << "the face of the tilted slab";
}

TEST_F(Rays, SeesDynamicBodiesWhereThePhysicsLeftThem) {
    ground();
    Object& crate = box("Crate", {0, 3, 0});
    body(crate, false);
    seconds(2);
    const auto hit = world.physics().ray_cast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &crate);
    // A 1 m crate at rest on the ground has its top at y 1, whereas its starting place would give
    // 3.5.
    EXPECT_NEAR(hit->point.y, 1.0f, 0.02f);
}

// Between two ray casts the physics mirrors only what changed: every kind of change is seen.
TEST_F(Rays, EveryChangeSinceTheLastCastIsSeenByTheNext) {
    ground();
    Object& base = world.create("Base");
    Object& slab = box("Slab", {0, 10, 0}, {4, 1, 4});
    slab.set_parent(&base);
    Object& lift = box("Lift", {20, 5, 0}, {2, 1, 2});
    body(lift, true);
    Object& deck = box("Deck", {20, 6, 0}, {2, 0.2f, 2});
    deck.set_parent(&lift);
    // Gives the height of the first thing below, or -1 for no hit. That differs from 0, the
    // ground's top, which is what a cast finds once a slab or lift is switched off.
    auto top = [&](Vec3 from) {
        const auto hit = world.physics().ray_cast(from, {0, -1, 0});
        return hit ? hit->point.y : -1.0f;
    };
    struct Case {
        const char* what;
        Vec3 from;
        std::function<void()> change;
        float before, after;
    };
    // The cases run in order on one scene, so a case's before is the after of the previous one on
    // the same stack; inserting or reordering one shifts the numbers that follow. The lambdas
    // refer to the objects above by reference.
    const std::vector<Case> cases{
        {"its parent moved",
         {0, 20, 0},
         [&] {
             base.set_position({0, 2, 0});
         },
         10.5f,
         12.5f},
        {"its parent scaled",
         {0, 30, 0},
         [&] {
             // The slab stands 10 above its parent, which is now at 2: 2 + 2 * 10 = 22, plus a
             // half height of 0.5 * 2, makes 23. The same factor doubles the later size and centre
             // changes.
             base.set_local_scale({1, 2, 1});
         },
         12.5f,
         23.0f},
        {"its size set",
         {0, 30, 0},
         [&] {
             slab.get<BoxCollider>()->size = {4, 2, 4};
         },
         23.0f,
         24.0f},
        {"its centre set",
         {0, 30, 0},
         [&] {
             slab.get<BoxCollider>()->center = {0, 1, 0};
         },
         24.0f,
         26.0f},
        {"switched off", {0, 30, 0}, [&] { slab.get<BoxCollider>()->set_enabled(false); }, 26.0f, 0.0f},
        {"a body's part moved",
         {20, 20, 0},
         [&] {
             deck.set_local_position({0, 2, 0});
         },
         6.1f,
         7.1f},
        {"a kinematic body moved",
         {20, 20, 0},
         [&] {
             lift.set_position({20, 8, 0});
         },
         7.1f,
         10.1f},
        {"a part's size set",
         {20, 20, 0},
         [&] {
             deck.get<BoxCollider>()->size = {2, 1.2f, 2};
         },
         10.1f,
         10.6f},
        {"its body switched off", {20, 20, 0}, [&] { lift.set_active(false); }, 10.6f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(top(c.from), c.before, 1e-3f) << "before: " << c.what;
        // The second cast, with nothing changed between, checks that what was kept from the first
        // still gives the same answer.
        EXPECT_NEAR(top(c.from), c.before, 1e-3f) << "cast again: " << c.what;
        c.change();
        EXPECT_NEAR(top(c.from), c.after, 1e-3f) << c.what;
    }
}

// Life cycle -------------------------------------------------------------------------------------

TEST_F(Bodies, DestroyedBodiesAndCollidersLeaveQuietly) {
    ground();
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Object& car = box("Car", {0, 0, 0});
    body(car, true);
    probe(zone, "zone");
    frames(2, kStepUs);
    j.clear();
    world.destroy(car);
    frames(3, kStepUs);
    // Destroying the car inside the zone sends no exit, unlike deactivating it.
    EXPECT_THAT(j, IsEmpty());
    Object& crate = box("Crate", {0, 3, 0});
    Rigidbody& rb = body(crate, false);
    frames(2, kStepUs);
    // Only the component is destroyed, and rb must not be used from here on. The crate is still in
    // the air at this point.
    world.destroy(rb);  // the collider stays, now static
    frames(20, kStepUs);
    const Vec3 still = crate.position();
    // A body still alive would have fallen visibly in these steps; the crate has to hang exactly
    // where it was left.
    frames(20, kStepUs);
    EXPECT_EQ(crate.position(), still);
}

TEST_F(Bodies, InstallingLaterPicksUpWhatIsThere) {
    // Locals are destroyed in reverse order, so the log outlives the world that was given its
    // address.
    TestLog other_log;
    World w{Services{.log = &other_log}};
    Object& g = w.create("Ground");
    g.set_position({0, -0.5f, 0});
    g.add<BoxCollider>().size = {50, 1, 50};
    runtime::install_physics(w);
    // A second install must return the system already there instead of adding another.
    EXPECT_EQ(&runtime::install_physics(w), runtime::find_physics(w)) << "once";
    // The ground was made before the physics was installed, so a hit shows that existing colliders
    // are taken over.
    const auto hit = w.physics().ray_cast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &g);
}

// Determinism ------------------------------------------------------------------------------------

std::vector<Vec3> tumble_run() {
    // A run shares nothing with the next: log, world and objects are all local, and only the final
    // positions leave.
    TestLog l;
    World w{Services{.log = &l}};
    runtime::install_physics(w);
    Object& g = w.create("Ground");
    g.set_position({0, -0.5f, 0});
    g.add<BoxCollider>().size = {100, 1, 100};
    std::vector<Object*> crates;
    // Offsets and turns come from the index alone, without random numbers. Crate 5, for example,
    // starts at x 0.6, y 6.5, z 0.2, turned 35 and 55 degrees. The uneven stack topples, which
    // gives many contacts whose order could make two runs differ.
    for (int i = 0; i < 12; ++i) {
        Object& o = w.create("Crate");
        o.set_position(
            {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
        o.set_rotation(Quat::euler(7.0f * static_cast<float>(i), 11.0f * static_cast<float>(i), 0));
        o.add<BoxCollider>();
        o.add<Rigidbody>();
        crates.push_back(&o);
    }
    for (int f = 0; f < 240; ++f) w.step_frame(kFrameUs);
    std::vector<Vec3> out;
    out.reserve(crates.size());
    for (Object* o : crates) out.push_back(o->position());
    return out;
}

TEST(PhysicsDeterminism, TwoRunsWithTheSameInputsEndBitIdentical) {
    const auto a = tumble_run();
    const auto b = tumble_run();
    // Checked first, as memcmp reads the same number of bytes from both.
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes, not values within a tolerance: a difference in the last bit fails, and so
    // would 0.0 against -0.0.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)), 0);
}

}  // namespace
}  // namespace cb::test
