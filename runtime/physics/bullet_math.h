// Conversions between the engine's value types and Bullet's, and the exact ray-box test that
// ray casts and wheel rays use. Internal to the physics and vehicle runtimes.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <optional>

#include "platform/math.h"

namespace cb::runtime::bt {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform pose(Vec3 position, Quat rotation) { return btTransform(to_bt(rotation), to_bt(position)); }

struct RayEntry {
    double distance = 0;  // along the unit direction
    btVector3 normal;     // world space, facing the ray
};

// Where a ray (unit direction) enters an oriented box of half extents `half` placed at `box`.
// Nothing when it misses, enters beyond `max_distance`, or starts inside the box: a ray does
// not see the collider it starts in.
inline std::optional<RayEntry> ray_box(const btVector3& origin, const btVector3& direction, double max_distance,
                                       const btTransform& box, const btVector3& half) {
    const btMatrix3x3& basis = box.getBasis();
    const btVector3 rel = origin - box.getOrigin();
    double t_enter = -1e300;
    double t_exit = 1e300;
    int axis = -1;
    double axis_sign = 0;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const btVector3 a = basis.getColumn(i);
        const double o = static_cast<double>(a.dot(rel));
        const double d = static_cast<double>(a.dot(direction));
        const double h = static_cast<double>(half[i]);
        if (std::abs(o) >= h) inside = false;
        if (std::abs(d) < 1e-12) {
            if (std::abs(o) > h) return std::nullopt;  // parallel and outside this slab
            continue;
        }
        double t1 = (-h - o) / d;
        double t2 = (h - o) / d;
        double sign = -1;  // entering through the -h face means a normal along -axis
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > t_enter) {
            t_enter = t1;
            axis = i;
            axis_sign = sign;
        }
        t_exit = std::min(t_exit, t2);
        if (t_enter > t_exit) return std::nullopt;
    }
    if (inside || axis < 0 || t_enter < 0 || t_enter > max_distance) return std::nullopt;
    return RayEntry{t_enter, basis.getColumn(axis) * static_cast<btScalar>(axis_sign)};
}

}  // namespace cb::runtime::bt
