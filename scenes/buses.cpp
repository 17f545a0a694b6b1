#include "scenes/buses.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "mission/DirectionDetector.h"
#include "mission/Driver.h"
#include "mission/PassengerDisabler.h"
#include "mission/PlayerController.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "scenes/bus_door.h"
#include "scenes/bus_effects.h"
#include "scenes/bus_lamps.h"
#include "scenes/bus_wheels.h"
#include "scenes/driving.h"
#include "scenes/driving_extras.h"
#include "scenes/driving_settings.h"

namespace citybus::scenes {

using cb::Vec3;

namespace {

constexpr float kBodyLift = 0.25f;  // metres from the road to the underside of the body
constexpr float kFrontAxle = 3.0f;  // metres ahead of the middle (the controller's overhangs)
constexpr float kRearAxle = -2.6f;
// The tyres (0.42 m wide) stand a little proud of the body's sides (at x ±1.25), so that no face
// of a wheel lies in the plane of the body, where the two would flicker through each other.
constexpr float kHalfTrack = 1.12f;
// The City Bus's drive: final drive times the share of torque that reaches the road.
constexpr float kBasePull = 4.1f * 0.075f;

cb::MeshRenderer& part(cb::World& w, const char* name, cb::Object& parent, Vec3 at, Vec3 size, cb::Color colour,
                       cb::MeshShape shape = cb::MeshShape::box) {
    cb::Object& o = w.create(name, &parent);
    o.set_local_position(at);
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.shape = shape;
    mesh.size = size;
    mesh.material.color = colour;
    return mesh;
}

void apply_traits(cb::VehicleController& vehicle, const BusTraits& traits) {
    // Geared so that the engine runs out of breath at the top speed in top gear: the torque
    // curve gives out a little above maxEngineRPM.
    const float top_ms = traits.top_speed / 3.6f;
    const float governed_rpm = vehicle.maxEngineRPM * 1.04f;
    const float wheel_turns = top_ms / (2 * std::numbers::pi_v<float> * vehicle.wheelRadius);
    vehicle.finalDrive = governed_rpm / 60 / (wheel_turns * vehicle.gearRatios.back());
    vehicle.drivetrainGain = kBasePull * traits.pull * (traits.mass / 11000) / vehicle.finalDrive;
    vehicle.maxspeed = traits.top_speed;
    vehicle.mass = traits.mass;
    vehicle.tyreGrip = traits.grip;
    vehicle.fuelTankCapacity = traits.tank;
    vehicle.fuelConsumptionRate = traits.burn;
    // A bus, not a car: it leans in bends and on its springs, brakes at about 0.4 g rather than
    // 0.55, and turns tightly enough to take the city's right-angle corners from the kerb lane.
    vehicle.rollInfluence = 0.3f;
    vehicle.suspensionStiffness = 30;
    vehicle.brakeTorque = 22000 * traits.mass / 11000;
    vehicle.maxSteerAngle = 42;
}

}  // namespace

cb::MeshRenderer& add_bus_look(cb::World& w, cb::Object& root, const BusModel& model) {
    // The model stands on the ground at the bus's origin, in metres; should it be missing, its
    // stand-in is a box in the body's colour.
    cb::MeshRenderer& body = part(w, "Body", root, {}, {1, 1, 1}, model.body);
    body.mesh = model.mesh;
    body.material.color = cb::Color::white();
    for (float z : {kFrontAxle, kRearAxle})
        for (float side : {-1.0f, 1.0f}) {
            // One wheel model, its hub cap outward: mirrored for the left side.
            cb::MeshRenderer& wheel = part(w, "Wheel", root, {side * kHalfTrack, 0.5f, z}, {side, 1.0f, 1.0f},
                                           cb::Color::white(), cb::MeshShape::wheel);
            wheel.mesh = "bus_wheel";
        }
    return body;
}

std::string bus_sheet(const BusTraits& traits) {
    char grip[16];
    std::snprintf(grip, sizeof grip, "%.2f", static_cast<double>(traits.grip));
    return "TOP " + std::to_string(static_cast<int>(traits.top_speed)) + " KM/H   PULL " +
           std::to_string(std::lround(traits.pull * 100)) + "%   GRIP " + grip + "   TANK " +
           std::to_string(static_cast<int>(traits.tank)) + " L   " + std::to_string(traits.seats) + " SEATS";
}

cb::Object& build_drivable_bus(cb::World& w, std::string name, const BusModel& model, const BusTraits& traits,
                               const BusWiring& wiring) {
    cb::Object& bus = w.create(std::move(name));
    bus.set_tag("Player");
    auto& body = bus.add<cb::Rigidbody>();
    // The mission controller lets the physics take its bus once it stands at its start.
    body.kinematic = wiring.mission;
    auto& vehicle = bus.add<cb::VehicleController>();
    vehicle.chassisSize = {kBusSize.x, model.roof, kBusSize.z};
    apply_traits(vehicle, traits);
    vehicle.fuelConsumption = wiring.mission;  // without a mission controller nothing reads the gauge
    vehicle.fuelTank = wiring.mission ? traits.tank * kMissionFuelShare : traits.tank;

    cb::Object& hull = w.create("BusBody", &bus);
    hull.set_tag("Bus");
    hull.set_local_position({0, kBodyLift + model.roof * 0.5f, 0});
    hull.add<cb::BoxCollider>().size = {kBusSize.x, model.roof, kBusSize.z};
    cb::MeshRenderer& look = add_bus_look(w, bus, model);
    add_wheel_spin(bus, vehicle);

    // The passenger door, opened by "GateOpen" 1 and closed by 2.
    cb::Object& door = w.create("PassengerDoor", &bus);
    door.set_local_position({kBusSize.x * 0.5f + 0.02f, kBodyLift + 1.1f, kDoorSpot.z});
    auto& door_animator = door.add<cb::Animator>();
    auto& door_look = door.add<cb::MeshRenderer>();
    door_look.size = {0.05f, 2.1f, 1.2f};
    door_look.material.color = {0.2f, 0.25f, 0.3f, 1};
    // It slides forward along the outside of the body while open.
    auto& slide = door.add<door_motion>();
    slide.animator = &door_animator;
    slide.open_offset = {0.08f, 0, 1.25f};
    auto& door_sound = door.add<cb::AudioSource>();
    door_sound.clip = "door";
    door_sound.volume = 0.7f;
    slide.sound = &door_sound;

    // The driver holds the steering wheel with both hands.
    cb::Object& driver = w.create("Driver", &bus);
    driver.set_local_position({-0.6f, kBodyLift + 0.6f, 4.4f});
    driver.add<cb::Animator>();
    auto& driver_look = driver.add<cb::MeshRenderer>();
    driver_look.shape = cb::MeshShape::capsule;
    driver_look.size = {0.5f, 1.2f, 0.5f};
    driver_look.material.color = {0.25f, 0.3f, 0.55f, 1};
    cb::Object& wheel = w.create("SteeringWheel", &bus);
    wheel.set_local_position({-0.6f, kBodyLift + 1.3f, 4.9f});
    cb::Object& right_grip = w.create("RightHandGrip", &wheel);
    right_grip.set_local_position({0.2f, 0, 0});
    cb::Object& left_grip = w.create("LeftHandGrip", &wheel);
    left_grip.set_local_position({-0.2f, 0, 0});
    auto& hands = driver.add<Driver>();
    hands.rightHandIKPostion = &right_grip;
    hands.leftHandIKPostion = &left_grip;

    // The exhaust, the nitro flame (found by its name when the nitro button starts) and the dust.
    const float back = -kBusSize.z * 0.5f;
    add_bus_effects(w, bus, vehicle, {0.7f, 0.45f, back - 0.1f}, {0.7f, 0.5f, back - 0.3f}, {0, 0.3f, back + 1.5f});

    bus.add<stored_driving_settings>().vehicle = &vehicle;
    add_engine_sound(w, bus, vehicle);
    add_reverse_beep(w, bus, vehicle);
    add_bus_lamps(w, bus, vehicle, look, {kBusSize.x, model.roof, kBusSize.z});

    // Two lamps on the dashboard: light 1 while the bus heads the guide's way, light 2 beyond.
    cb::Object& indicator = w.create("DirectionIndicator", &bus);
    indicator.set_local_position({0.6f, kBodyLift + 1.4f, 5.2f});
    auto& detector = indicator.add<DirectionDetector>();
    detector.TargetObject = wiring.direction_target;
    for (int i = 1; i <= 2; ++i) {
        cb::Object& lamp = w.create("DirectionLight_" + std::to_string(i), &indicator);
        lamp.set_local_position({i == 1 ? -0.15f : 0.15f, 0, 0});
        auto& light = lamp.add<cb::Light>();
        light.color = i == 1 ? cb::Color{0.2f, 1, 0.3f, 1} : cb::Color{1, 0.25f, 0.2f, 1};
        light.range = 2;
        (i == 1 ? detector.DirectionLight_1 : detector.DirectionLight_2) = &light;
    }

    if (wiring.mission) {
        // Boarding figures walk to the door and vanish into the bus in its trigger.
        cb::Object& door_trigger = w.create("DoorTrigger", &bus);
        door_trigger.set_local_position(kDoorSpot + Vec3{0, 1.0f, 0});
        auto& swallow = door_trigger.add<cb::BoxCollider>();
        swallow.trigger = true;
        swallow.size = {1.4f, 2.0f, 1.6f};
        door_trigger.add<PassengerDisabler>();
        cb::Object& target = w.create("Target", &bus);
        target.set_tag("Target");
        target.set_local_position(kDoorSpot);

        // Ahead of the nose, where the view at the stop looks past it.
        add_coin_flash(w, bus, {0.5f, 2.5f, 7.5f});
        bus.add<PlayerController>();
    }
    bus.set_active(false);
    return bus;
}

}  // namespace citybus::scenes
