// The chase camera rig: follows the bus at its distance and height, placed by its orbit angles,
// or sits in the driver's seat; kept out of walls by a ray from the bus.
#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/vehicle.h"

namespace cb {

namespace {
// A target farther than this from the rig is a teleport: the rig jumps instead of gliding.
float snap_distance(const VehicleCamera& c) { return 4 * std::abs(c.distance) + std::abs(c.height) + 50; }

// Clearance kept between the camera and a wall it is pulled in front of, and the nearest it comes
// to the bus's pivot.
constexpr float kWallClearance = 0.5f;
constexpr float kClosest = 2.0f;
// Passes through trigger volumes and moving bodies (the bus itself, traffic) to the first
// static solid on the way: at most this many of those are passed.
constexpr int kMostPassedThrough = 16;

bool is_static_solid(const Collider& c) {
    if (c.trigger) return false;
    for (const Object* o = &c.object(); o; o = o->parent())
        if (const Rigidbody* body = o->get<Rigidbody>(); body && body->enabled()) return false;
    return true;
}

// The part of the way from `from` to `to` that is clear of static solids (0..1).
float clear_share(const World& world, Vec3 from, Vec3 to) {
    const Vec3 way = to - from;
    const float length = way.length();
    if (length < 1e-4f) return 1;
    const Vec3 dir = way / length;
    Vec3 start = from;
    float travelled = 0;
    for (int i = 0; i < kMostPassedThrough; ++i) {
        const std::optional<RayHit> hit = world.physics().ray_cast(start, dir, length - travelled);
        if (!hit || !hit->collider) return 1;
        travelled += hit->distance;
        if (is_static_solid(*hit->collider)) return std::clamp(travelled / length, 0.0f, 1.0f);
        // On from just past what was hit: the ray does not see the collider it starts in.
        start = hit->point + dir * 0.01f;
        travelled += 0.01f;
        if (travelled >= length) return 1;
    }
    return 1;
}

}  // namespace

void VehicleCamera::on_wake() { register_first(instance, this); }

const OperationTable& VehicleCamera::operations() const {
    static const OperationTable table{op("cycle_view", &VehicleCamera::cycle_view)};
    return table;
}

void VehicleCamera::cycle_view() {
    view = view == View::chase ? View::far : view == View::far ? View::driver : View::chase;
    placed_ = false;  // a new view is taken at once, not glided to
}

bool VehicleCamera::in_driver_seat() const {
    // The driver's seat replaces only the plain chase orbit: the boarding view keeps its swing.
    return view == View::driver && orbitX == 180 && orbitY == 0 && direction > 0;
}

Vec3 VehicleCamera::pivot() const {
    const Object* car = playerCar.get();
    return car ? car->position() + Vec3{0, lookHeight, 0} : object().position();
}

Vec3 VehicleCamera::target_position() const {
    const Object* car = playerCar.get();
    if (!car) return object().position();
    if (in_driver_seat()) return car->transform_point(driverSeat);
    const Vec3 f = car->forward();
    const float bus_yaw = (f.x * f.x + f.z * f.z) > 1e-8f ? std::atan2(f.x, f.z) * kRadToDeg : 0.0f;
    const float yaw = (bus_yaw + orbitX + (direction < 0 ? 180.0f : 0.0f)) * kDegToRad;
    const float pitch = orbitY * kDegToRad;
    const bool far_view = view == View::far;
    const float d = distance * (far_view ? farScale : 1.0f), h = height * (far_view ? farScale : 1.0f);
    const Vec3 offset{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    return car->position() + offset * d + Vec3{0, h, 0};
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
    if (in_driver_seat()) {
        object().set_position(target_position());
        object().set_rotation(car->rotation() * Quat::euler(driverPitch, 0, 0));
        placed_ = false;  // leaving the seat jumps back out
        return;
    }
    const Vec3 target = target_position();
    Vec3 position = target;
    if (placed_ && cb::distance(object().position(), target) < snap_distance(*this)) {
        const float t = 1.0f - std::exp(-std::max(smoothing, 0.0f) * world().frame_time());
        position = lerp(object().position(), target, t);
    }
    placed_ = true;
    // Kept in front of any wall between the bus and where it would be: pulled in along the ray
    // from the bus, at once, and let out again by the smoothing.
    const Vec3 from = pivot();
    const Vec3 way = position - from;
    const float length = way.length();
    if (length > kClosest) {
        const float clear = clear_share(world(), from, position) * length;
        if (clear < length) {
            const float kept = std::max(clear - kWallClearance, std::min(kClosest, length));
            position = from + way * (kept / length);
        }
    }
    object().set_position(position);
    const Vec3 look = car->position() + car->forward() * lookAhead + Vec3{0, lookHeight, 0} - position;
    if (look.length_squared() > 1e-8f) object().set_rotation(Quat::look_rotation(look));
}

}  // namespace cb
