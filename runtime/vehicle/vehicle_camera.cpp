// The chase camera rig: follows the bus at its distance and height, placed by its orbit angles.
#include <cmath>

#include "platform/vehicle.h"

namespace cb {

namespace {
// A target farther than this from the rig is a teleport: the rig jumps instead of gliding.
float snap_distance(const VehicleCamera& c) { return 4 * std::abs(c.distance) + std::abs(c.height) + 50; }
}  // namespace

void VehicleCamera::on_wake() { register_first(instance, this); }

Vec3 VehicleCamera::target_position() const {
    const Object* car = playerCar.get();
    if (!car) return object().position();
    const Vec3 f = car->forward();
    const float bus_yaw = (f.x * f.x + f.z * f.z) > 1e-8f ? std::atan2(f.x, f.z) * kRadToDeg : 0.0f;
    const float yaw = (bus_yaw + orbitX + (direction < 0 ? 180.0f : 0.0f)) * kDegToRad;
    const float pitch = orbitY * kDegToRad;
    const Vec3 offset{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    return car->position() + offset * distance + Vec3{0, height, 0};
}

void VehicleCamera::snap() {
    placed_ = false;
    on_frame();
}

void VehicleCamera::on_frame() {
    if (!playerCar)
        if (Object* bus = world().find_with_tag("Player")) playerCar = bus;
    const Object* car = playerCar.get();
    if (!car) return;
    const Vec3 target = target_position();
    Vec3 position = target;
    if (placed_ && cb::distance(object().position(), target) < snap_distance(*this)) {
        const float t = 1.0f - std::exp(-std::max(smoothing, 0.0f) * world().frame_time());
        position = lerp(object().position(), target, t);
    }
    placed_ = true;
    object().set_position(position);
    const Vec3 look = car->position() + Vec3{0, lookHeight, 0} - position;
    if (look.length_squared() > 1e-8f) object().set_rotation(Quat::look_rotation(look));
}

}  // namespace cb
