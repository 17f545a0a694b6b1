/*
 * Turns the bus's speed into a roll angle for each wheel object every frame and adds the steering
 * angle on the front ones.
 */
#include "scenes/bus_wheels.h"

#include <cmath>

namespace citybus::scenes {

void wheel_spin::on_frame() {
    const cb::VehicleController* v = vehicle.get();
    if (!v || radius <= 0) return;
    // Forward, the top of the wheel goes ahead: a positive turn about +X.
    const float metres = v->signed_speed() / 3.6f * world().frame_time();
    roll_ = std::fmod(roll_ + metres / radius * cb::kRadToDeg, 360.0f);
    // fmod keeps the sign of its input, so reversing can leave -10, which becomes 350 here.
    if (roll_ < 0) roll_ += 360;
    object().set_local_euler_angles({roll_, steers ? v->steer_angle() : 0.0f, 0});
}

void add_wheel_spin(cb::Object& bus, cb::VehicleController& vehicle) {
    for (cb::Object* child : bus.children()) {
        if (child->name() != "Wheel") continue;
        auto& spin = child->add<wheel_spin>();
        spin.vehicle = &vehicle;
        spin.steers = child->local_position().z > 0;
        spin.radius = vehicle.wheelRadius;
    }
}

}  // namespace citybus::scenes
