// The bus's engine, automatic gearbox, brakes and steering for one physics step, apart from
// Bullet: what the driver asks and how fast the bus goes in, wheel forces out.
#pragma once

#include "platform/vehicle.h"

namespace cb::runtime::drive {

// What one step asks of the wheels.
struct Output {
    float drive_force = 0;  // N along the bus at the driven (rear) wheels, summed; negative backwards
    float brake = 0;        // 0..1 of brakeTorque, over all wheels
    float handbrake = 0;    // 0..1 of handbrakeTorque, over the rear wheels
    float steer_angle = 0;  // degrees at the front wheels, positive to the right
};

// The engine's torque at `rpm` as a share of its peak: 0.75 at idle-like speeds, 1 across the
// middle of the band, 0.8 at maxEngineRPM and nothing from 8% above it.
[[nodiscard]] float torque_curve(float rpm, float max_rpm);

// The engine speed the wheels turn the engine at in `gear` (-1 reverse uses the first ratio).
[[nodiscard]] float wheel_rpm(const VehicleController& vc, int gear, float forward_ms);

// One step of the bus `vc` (its settings and input): updates the gear, engine speed, running
// state, shift timer and steering angle in `state`, and says what the wheels do. `driver` is
// false while the controller is disabled: no driving input, full brake. `forward_ms` is the
// bus's speed along its own forward axis.
Output step(const VehicleController& vc, VehicleReadings& state, bool driver, float forward_ms, float mass, float dt);

}  // namespace cb::runtime::drive
