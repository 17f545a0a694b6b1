#include <array>
#include <cmath>

#include "platform/physics.h"

namespace cb {

Vec3 BoxCollider::world_center() const { return object().transform_point(center); }

namespace {

// A box as it stands in the world: its centre, its three unit axes and its half sizes along them.
struct WorldBox {
    Vec3 centre;
    std::array<Vec3, 3> axis;
    std::array<float, 3> half;
};

WorldBox world_box(const BoxCollider& box) {
    const Object& o = box.object();
    const Quat r = o.rotation();
    const Vec3 scale = o.lossy_scale();
    return {box.world_center(),
            {r * Vec3{1, 0, 0}, r * Vec3{0, 1, 0}, r * Vec3{0, 0, 1}},
            {std::abs(box.size.x * scale.x) * 0.5f, std::abs(box.size.y * scale.y) * 0.5f,
             std::abs(box.size.z * scale.z) * 0.5f}};
}

// The box's reach from its centre along a direction.
float reach(const WorldBox& b, Vec3 direction) {
    float r = 0;
    for (std::size_t i = 0; i < 3; ++i) r += b.half[i] * std::abs(dot(b.axis[i], direction));
    return r;
}

}  // namespace

// Separating axes: the six face normals and the nine cross products of the edges. Touching faces
// count as overlapping.
bool BoxCollider::overlaps(const BoxCollider& other) const {
    const WorldBox a = world_box(*this);
    const WorldBox b = world_box(other);
    const Vec3 between = b.centre - a.centre;
    auto separated_along = [&](Vec3 axis) {
        if (dot(axis, axis) < 1e-10f) return false;  // parallel edges: a face axis decides
        return std::abs(dot(between, axis)) > reach(a, axis) + reach(b, axis);
    };
    for (const Vec3& axis : a.axis)
        if (separated_along(axis)) return false;
    for (const Vec3& axis : b.axis)
        if (separated_along(axis)) return false;
    for (const Vec3& u : a.axis)
        for (const Vec3& v : b.axis)
            if (separated_along(cross(u, v))) return false;
    return true;
}

}  // namespace cb
