/*
 * Drives a simulated bus through its VehicleController and checks what comes out: speed, gear,
 * engine speed, position, collisions and triggers. A typical fixture test builds the road, then
 * the bus, writes vc.input, steps the world with frames or seconds and reads the controller back.
 * Inputs stay as written until overwritten, so tests clear them with an empty input before
 * pressing another pedal. The determinism test builds its own worlds instead and compares two runs
 * bit by bit, and the drivetrain tests call the drive functions directly with no world at all.
 */
#include <bit>
#include <cstdint>

#include "runtime/vehicle/drivetrain.h"
#include "runtime/vehicle/vehicle_fixture.h"

namespace cb::test {
namespace {

using ::testing::ElementsAre;

using Bus = VehicleFixture;

TEST_F(Bus, StandsStillOnItsWheelsWithItsOriginOnTheRoad) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    seconds(2);
    EXPECT_EQ(vehicles.wheels_on_ground(vc), 4);
    EXPECT_NEAR(b.position().y, 0, 0.01f);
    EXPECT_LT(vc.speed(), 0.01f);
    EXPECT_TRUE(vc.engine_running());
    EXPECT_NEAR(vc.engineRPM(), vc.minEngineRPM, 1) << "idling";
    EXPECT_EQ(b.get<Rigidbody>()->mass, vc.mass) << "the bus's mass comes from its controller";
}

TEST_F(Bus, AcceleratesToFiftyInAboutTenSecondsAndNeverPassesItsTopSpeed) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    seconds(1);
    vc.input.throttle = 1;
    float top = 0;
    // Minus one means 50 km/h has not been reached yet. If the bus never gets there the value
    // stays negative and the lower bound of 8 seconds fails.
    double to_fifty = -1;
    int gear = 1;
    bool gears_rise = true;
    const double start = world.game_clock();
    while (world.game_clock() - start < 100) {
        frames(1);
        top = std::max(top, vc.speed());
        // Only the first crossing is recorded, since the time is no longer negative afterwards.
        if (to_fifty < 0 && vc.speed() >= 50) to_fifty = world.game_clock() - start;
        // Compares with the gear of the frame before, starting from first, so a single drop on the
        // way up, or a start in neutral or reverse, makes this false for good.
        gears_rise = gears_rise && vc.current_gear() >= gear;
        gear = vc.current_gear();
    }
    EXPECT_GT(to_fifty, 8.0);
    EXPECT_LT(to_fifty, 12.0);
    EXPECT_LE(top, vc.maxspeed + 0.05f) << "the engine gives nothing at its top speed";
    EXPECT_GT(vc.speed(), vc.maxspeed - 1) << "and reaches it on a long straight";
    EXPECT_TRUE(gears_rise) << "the automatic box only shifts up while accelerating";
    EXPECT_EQ(vc.current_gear(), static_cast<int>(vc.gearRatios.size()));
    EXPECT_GT(vc.engineRPM(), vc.minEngineRPM);
    EXPECT_LE(vc.engineRPM(), vc.maxEngineRPM);
    EXPECT_NEAR(b.position().x, 0, 0.05f) << "straight ahead";
}

// Both limits are changed on a running bus with the throttle held and nothing rebuilt, so the
// controller has to use the current field values rather than ones kept from its start. Going from
// 40 to 55 km/h in three seconds is 4.2 m/s gained, about 1.4 m/s^2.
TEST_F(Bus, AHigherTopSpeedAndTorqueTakeEffectAtOnce) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.maxspeed = 40;
    vc.input.throttle = 1;
    seconds(15);
    EXPECT_NEAR(vc.speed(), 40, 0.1f);
    vc.maxspeed = 200;  // the nitro
    vc.maxEngineTorque = 25000;
    seconds(3);
    EXPECT_GT(vc.speed(), 55);
}

TEST_F(Bus, BrakesToRest) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(10);
    ASSERT_GT(vc.speed(), 45);
    vc.input = {};
    vc.input.brake = 1;
    // run_until returns the full limit of about ten seconds when the bus never stops, so a failed
    // stop also fails the next check. At 5 m/s^2, 50 km/h (13.9 m/s) takes about 2.8 seconds,
    // which leaves a margin below four.
    const double took = run_until([&] { return vc.speed() < 0.5f; }, 10);
    EXPECT_LT(took, 4.0) << "from 50 km/h at about 5 m/s^2";
    // The pedal has to be let go here: a brake held at a standstill puts the bus in reverse, and
    // the next check would then see it moving.
    vc.input = {};
    seconds(2);
    EXPECT_LT(vc.speed(), 0.1f) << "and stays there";
}

TEST_F(Bus, HandbrakeHoldsTheBusAtRest) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(5);
    vc.input = {};
    vc.input.handbrake = true;
    // The elapsed time is not checked. A bus that is still rolling after 15 seconds fails the
    // distance check below instead.
    run_until([&] { return vc.speed() < 0.1f; }, 15);
    const Vec3 stopped = b.position();
    seconds(2);
    EXPECT_LT(distance(b.position(), stopped), 0.01f);
}

TEST_F(Bus, ItsKmhReadingAgreesWithItsBodysVelocity) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    const Rigidbody& rb = *b.get<Rigidbody>();
    vc.input.throttle = 1;
    // Steering matters to this test: speed() is compared with the length of the whole velocity,
    // signed_speed() only with its part along the bus's nose, and the two readings can drift apart
    // in a bend.
    vc.input.steer = 0.3f;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        ASSERT_NEAR(vc.speed(), rb.velocity().length() * 3.6f, 1e-3f);
        ASSERT_NEAR(vc.signed_speed(), dot(rb.velocity(), b.forward()) * 3.6f, 1e-2f);
    }
    EXPECT_GT(vc.speed(), 20);
}

TEST_F(Bus, BrakingAtAStandstillReversesUpToMaxReverseSpeed) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    seconds(1);
    vc.input.brake = 1;
    seconds(8);
    EXPECT_EQ(vc.current_gear(), -1);
    // Signed speed is negative when reversing, so the pair of checks is a window: with a limit of
    // 20 km/h, the reading has to lie from -20.05 up to just under -19.
    EXPECT_LT(vc.signed_speed(), -vc.maxReverseSpeed + 1);
    EXPECT_GE(vc.signed_speed(), -vc.maxReverseSpeed - 0.05f);
    EXPECT_NEAR(vc.speed(), -vc.signed_speed(), 0.05f);
    vc.input = {};
    vc.input.throttle = 1;  // brakes the reversing bus, then drives ahead
    run_until([&] { return vc.signed_speed() > 5; }, 10);
    EXPECT_EQ(vc.current_gear(), 1);
}

// An unrotated bus faces +z, which puts its right side toward +x. A forward x of 0.1 is a heading
// change of about 5.7 degrees, since sin(5.7) is 0.1.
TEST_F(Bus, SteeringRightTurnsTowardPlusX) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(3);
    vc.input.throttle = 0.3f;
    vc.input.steer = 1;
    seconds(2);
    EXPECT_GT(vc.steer_angle(), 0);
    EXPECT_GT(b.position().x, 0.5f);
    const Vec3 f = b.forward();
    EXPECT_GT(f.x, 0.1f) << "heading to the right";
    EXPECT_NEAR(b.up().y, 1, 0.01f) << "and upright";
}

TEST_F(Bus, AnEmptyTankStopsTheEngineUntilFuelReturns) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(5);
    const float moving = vc.speed();
    // The tank is emptied by hand while fuelConsumption is off, so the engine has to stop because
    // of the fuel level itself and not because of the consumption step.
    vc.fuelTank = 0;
    seconds(3);
    EXPECT_FALSE(vc.engine_running());
    EXPECT_EQ(vc.engineRPM(), 0) << "the engine speed falls to nothing";
    EXPECT_LT(vc.speed(), moving) << "no drive: it only rolls out";
    vc.input = {};
    vc.input.brake = 1;
    // The bus must be almost at rest before the throttle is tried, or its leftover roll would hide
    // whether the throttle does anything.
    run_until([&] { return vc.speed() < 0.3f; }, 10);
    vc.input = {};
    vc.input.throttle = 1;
    seconds(3);
    EXPECT_LT(vc.speed(), 0.5f) << "throttle does nothing on an empty tank";
    // The throttle is still down from before, so refuelling alone has to bring back both engine
    // and drive; no call restarts the engine.
    vc.fuelTank = 10;
    seconds(3);
    EXPECT_TRUE(vc.engine_running());
    EXPECT_GT(vc.engineRPM(), vc.minEngineRPM - 1);
    EXPECT_GT(vc.speed(), 10) << "it starts again and drives";
}

TEST_F(Bus, TheFuelStepRunsOncePerPhysicsStepWhileConsumptionIsOn) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    int calls = 0;
    // The hook receives the controller that owns it, checked by address so that a copy would fail.
    vc.fuel_step = [&](VehicleController& v) {
        ++calls;
        EXPECT_EQ(&v, &vc);
    };
    frames(60);
    EXPECT_EQ(calls, 0) << "consumption is off";
    vc.fuelConsumption = true;
    frames(60);  // one second: fifty steps
    EXPECT_EQ(calls, 50);
    vc.set_enabled(false);
    frames(60);
    EXPECT_EQ(calls, 50) << "a disabled controller has no physics step";
}

TEST_F(Bus, TheGamesFuelStepEmptiesTheTankAndTheEngineStops) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.fuelConsumption = true;
    vc.fuelTank = 0.001f;
    vc.fuel_step = [](VehicleController& v) {  // the game's fuel step, at a very high rate
        // The rate is chosen to drain the tank at once: at 1000 rpm one step takes 1000 / 10000 *
        // 10 * 0.02 = 0.02, twenty times the 0.001 in it. The clamp then gives exactly zero, which
        // is why the check below can use equality.
        v.fuelTank = std::clamp(v.fuelTank - v.engineRPM() / 10000 * 10.0f * v.world().physics_step_length(), 0.0f,
                                v.fuelTankCapacity);
        v.FillAmountFeul = v.fuelTank / v.fuelTankCapacity;
    };
    vc.input.throttle = 1;
    seconds(2);
    EXPECT_EQ(vc.fuelTank, 0);
    EXPECT_FALSE(vc.engine_running());
}

TEST_F(Bus, ADisabledControllerBrakesToRestAndIgnoresThrottle) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(8);
    ASSERT_GT(vc.speed(), 35);
    vc.set_enabled(false);  // the throttle stays pressed
    const double took = run_until([&] { return vc.speed() < 0.1f; }, 10);
    EXPECT_LT(took, 4.0);
    const Vec3 stopped = b.position();
    seconds(3);
    EXPECT_LT(distance(b.position(), stopped), 0.01f) << "held at rest, throttle or not";
    // No new input is given: the throttle pressed at the start is still down and has to count
    // again once the controller is enabled.
    vc.set_enabled(true);
    seconds(3);
    EXPECT_GT(vc.speed(), 10) << "enabled again it drives";
}

TEST_F(Bus, AKinematicBusIsHeldAndLetGoAtRest) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    vc.input.throttle = 1;
    seconds(4);
    auto& rb = *b.get<Rigidbody>();
    rb.kinematic = true;  // the fuel station's pop-up holds the bus
    // One frame passes before the position is taken, so the switch to kinematic has taken hold.
    // From then on the position must match exactly, although the throttle is still pressed.
    frames(1);
    const Vec3 held = b.position();
    seconds(2);
    EXPECT_EQ(b.position(), held);
    EXPECT_LT(vc.speed(), 0.01f);
    // Cleared before the release, so any speed seen afterwards would be left over from before the
    // hold and not fresh drive.
    vc.input = {};
    rb.kinematic = false;
    seconds(1);
    EXPECT_LT(vc.speed(), 0.5f) << "let go from rest";
}

TEST_F(Bus, DeactivatedAndActivatedAgainItDrivesOn) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    seconds(1);
    b.set_active(false);
    seconds(1);
    // Moved while inactive, so on activation the body and wheels have to start from the new place.
    // Carrying on from the old one would show as x near 0 instead of 5.
    b.set_position({5, 0, -1800});
    b.set_active(true);
    vc.input.throttle = 1;
    seconds(3);
    EXPECT_GT(vc.speed(), 10);
    EXPECT_NEAR(b.position().x, 5, 0.1f);
    EXPECT_NEAR(b.position().y, 0, 0.02f);
}

TEST_F(Bus, TeleportedOntoAPointItStaysThere) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    seconds(1);
    b.set_position({-10, 0, 100});
    b.set_rotation(Quat::euler(0, 90, 0));
    // Removes any motion carried along, so later drift could only come from how the wheels stand
    // at the new pose, here crosswise to the road.
    b.get<Rigidbody>()->set_velocity({});
    seconds(2);
    EXPECT_NEAR(b.position().x, -10, 0.02f);
    EXPECT_NEAR(b.position().z, 100, 0.02f);
    EXPECT_NEAR(b.euler_angles().y, 90, 0.2f);
    EXPECT_LT(vc.speed(), 0.05f);
}

TEST_F(Bus, WithoutARigidbodyItSaysSoOnce) {
    road();
    Object& o = world.create("Lorry");
    o.add<VehicleController>();
    // One second is fifty physics steps, yet a single warning is expected, so the controller has
    // to remember that it has already complained.
    seconds(1);
    EXPECT_EQ(log.count(LogLevel::warning), 1);
    EXPECT_TRUE(log.contains("VehicleController on \"Lorry\" has no Rigidbody"));
}

TEST_F(Bus, ATrafficCarDrivingIntoTheBusIsACollisionWithItsTag) {
    road();
    Object& b = bus();
    auto& bus_probe = probe(b, "bus");
    // The car's near face starts at -1888 - 2.1 = -1890.1, clear of the bus during the first
    // second. The loop moves it at most 6 m, to -1896.1, so the bus's nose must lie between those
    // two for the test to work.
    Object& car = box("Car", {0, 0.9f, -1888}, {1.8f, 1.5f, 4.2f});
    car.set_tag("TrafficCar");
    body(car, true);
    auto& car_probe = probe(car, "car");
    seconds(1);
    EXPECT_TRUE(bus_probe.collision_tags.empty());
    for (int i = 0; i < 60 && bus_probe.collision_tags.empty(); ++i) {  // 6 m/s toward the bus's front
        car.translate({0, 0, -0.1f});
        frames(1);
    }
    EXPECT_THAT(bus_probe.collision_tags, ElementsAre("TrafficCar"));
    // The car is given the tag of the child that carries the box, "Bus", and not "Player" from the
    // object that holds the Rigidbody.
    EXPECT_THAT(car_probe.collision_tags, ElementsAre("Bus"));
}

TEST_F(Bus, DrivingOverAStopMarkerKeepsItsWheelsOnTheRoadAndEntersTheTrigger) {
    road();
    Object& b = bus();
    auto& vc = controller(b);
    // Tall enough to reach the bus's body box, 0.4 m above the road.
    Object& marker = box("Marker", {0, 0.3f, -1860}, {3, 0.6f, 12}, true);
    marker.set_tag("FrontTrigger");
    probe(marker, "marker");
    Object& detector = world.create("Detector", &b);
    detector.set_local_position({0, 1.5f, 0});
    vc.input.throttle = 1;
    // The limits start the wrong way round so that the first sample, near zero, replaces both.
    float lowest = 1;
    float highest = -1;
    bool seen = false;
    // The marker covers z from -1866 to -1854, so the bus's origin has crossed all of it by -1850.
    // The frame count ends the loop if the bus gets stuck.
    for (int i = 0; i < 600 && b.position().z < -1850; ++i) {
        frames(1);
        lowest = std::min(lowest, b.position().y);
        highest = std::max(highest, b.position().y);
        // The nearest hit has to be the marker, neither the bus's own box around the ray's start
        // nor the road beneath the marker.
        if (auto hit = world.physics().ray_cast(detector.position(), {0, -1, 0}); hit && hit->object == &marker)
            seen = true;
    }
    EXPECT_TRUE(seen) << "the ray from inside the bus finds the marker below it";
    EXPECT_THAT(j, ::testing::Contains("marker: enter BusCollider"));
    EXPECT_GT(lowest, -0.03f);
    EXPECT_LT(highest, 0.03f) << "a trigger does not lift the wheels";
}

// Determinism ------------------------------------------------------------------------------------

struct RunResult {
    Vec3 position;
    Quat rotation;
    float speed;
    float rpm;
    std::vector<Vec3> boxes;
};

RunResult drive_run() {
    // Declared before the world so that it outlives it: the world holds a pointer to this log, and
    // locals are destroyed in reverse order.
    TestLog l;
    World w{Services{.log = &l}};
    runtime::install_vehicle(w);
    Object& g = w.create("Ground");
    g.set_position({0, -0.5f, 0});
    g.add<BoxCollider>().size = {400, 1, 400};
    Object& b = w.create("Bus");
    b.add<Rigidbody>();
    auto& vc = b.add<VehicleController>();
    Object& shell = w.create("BusCollider", &b);
    shell.set_local_position({0, 1.9f, 0});
    shell.add<BoxCollider>().size = vc.chassisSize;
    std::vector<Object*> crates;
    for (int i = 0; i < 6; ++i) {
        Object& o = w.create("Crate");
        // The crates stand in a diagonal row ahead of the bus, from x = -1.5, z = 40 to x = 1.5, z
        // = 50, adding loose bodies whose final positions are compared too.
        o.set_position({-1.5f + 0.6f * static_cast<float>(i), 0.5f, 40.0f + 2 * static_cast<float>(i)});
        o.add<BoxCollider>();
        o.add<Rigidbody>().mass = 50;
        crates.push_back(&o);
    }
    Object& car = w.create("Traffic");
    car.set_position({8, 0.8f, 0});
    car.add<BoxCollider>().size = {1.8f, 1.5f, 4};
    car.add<Rigidbody>().kinematic = true;
    for (int f = 0; f < 900; ++f) {
        // The inputs depend on the frame number alone, so both runs get the same ones. The bus
        // steers left in frames 301 to 499 and gently right otherwise; from frame 701 brake and
        // throttle are down together.
        vc.input.throttle = f < 400 ? 1.0f : 0.4f;
        vc.input.steer = f > 300 && f < 500 ? -0.5f : 0.2f;
        vc.input.brake = f > 700 ? 0.5f : 0;
        car.translate({0, 0, 0.15f});
        w.step_frame(kFrameUs);
    }
    RunResult r{b.position(), b.rotation(), vc.speed(), vc.engineRPM(), {}};
    for (Object* o : crates) r.boxes.push_back(o->position());
    return r;
}

// Bit for bit, not within a tolerance (-0 and 0 differ).
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool same_bits(Vec3 a, Vec3 b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z); }
bool same_bits(Quat a, Quat b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z) && same_bits(a.w, b.w);
}

TEST(BusDeterminism, TwoRunsWithTheSameInputsEndBitIdentical) {
    const RunResult a = drive_run();
    const RunResult b = drive_run();
    EXPECT_TRUE(same_bits(a.position, b.position));
    EXPECT_TRUE(same_bits(a.rotation, b.rotation));
    EXPECT_TRUE(same_bits(a.speed, b.speed));
    EXPECT_TRUE(same_bits(a.rpm, b.rpm));
    // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(a.boxes.size(), b.boxes.size());
    for (std::size_t i = 0; i < a.boxes.size(); ++i) EXPECT_TRUE(same_bits(a.boxes[i], b.boxes[i])) << "box " << i;
    // Two buses that never moved would also match bit for bit, so the distance shows that the
    // comparison covered a real drive.
    EXPECT_GT(distance(a.position, Vec3{}), 20) << "the run went somewhere";
}

// Drivetrain -------------------------------------------------------------------------------------

TEST(Drivetrain, TorqueCurveRisesToItsPlateauAndFallsPastTheRedLine) {
    using runtime::drive::torque_curve;
    // The second argument is the red line. The curve gives about three quarters near idle, all of
    // it at 1500, still 0.8 at the red line and exactly nothing 300 rpm beyond.
    EXPECT_NEAR(torque_curve(700, 2600), 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(torque_curve(1500, 2600), 1.0f);
    EXPECT_NEAR(torque_curve(2600, 2600), 0.8f, 1e-4f);
    EXPECT_EQ(torque_curve(2900, 2600), 0.0f);
}

TEST(Drivetrain, NoDriveAtTopSpeedAndNotMoreThanReachesIt) {
    VehicleController vc;
    vc.input.throttle = 1;
    VehicleReadings state;
    state.gear = 6;
    auto out = runtime::drive::step(vc, state, true, vc.maxspeed / 3.6f, vc.mass, 0.02f);
    EXPECT_EQ(out.drive_force, 0);
    // The same state goes into both calls, so the timer is cleared to keep a gear shift from
    // deciding the second result.
    state.shift_timer = 0;
    out = runtime::drive::step(vc, state, true, vc.maxspeed / 3.6f - 0.001f, vc.mass, 0.02f);
    // The force that closes the gap in one step is mass * gap / step. For 10000 kg, 0.001 m/s and
    // 0.02 s that is 500 N; more would overshoot the top speed.
    EXPECT_LE(out.drive_force, 0.001f * vc.mass / 0.02f + 1e-3f);
}

}  // namespace
}  // namespace cb::test
