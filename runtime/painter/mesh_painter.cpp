// The run-time mesh painter: each stroke scatters copies of its meshes over the surfaces under
// the brush, using the world's one random generator so that headless runs repeat exactly.
#include <algorithm>
#include <cmath>

#include "platform/painter.h"

namespace cb {

namespace {

// The rotation that turns +Y onto `to` (a unit vector) along the shortest way.
Quat turn_up_to(Vec3 to) {
    const float d = std::clamp(dot(Vec3::up(), to), -1.0f, 1.0f);
    if (d > 0.99999f) return Quat::identity();
    if (d < -0.99999f) return Quat::angle_axis(180, Vec3::right());
    return Quat::angle_axis(std::acos(d) * kRadToDeg, cross(Vec3::up(), to));
}

float ordered_range(World& w, float a, float b) { return w.random_range(std::min(a, b), std::max(a, b)); }

}  // namespace

std::vector<Object*> MeshPainter::paint_multiple(const RayHit& hit) {
    std::vector<Object*> placed;
    std::vector<Object*> pool;
    for (const Ref<Object>& m : meshes_)
        if (Object* o = m.get()) pool.push_back(o);
    if (pool.empty() || amount_ <= 0) return placed;

    World& w = world();
    Vec3 normal = hit.normal.normalized();
    if (normal.length_squared() == 0) normal = Vec3::up();
    // Two directions across the surface at the hit.
    const Vec3 across = cross(normal, std::abs(normal.y) < 0.99f ? Vec3::up() : Vec3::right()).normalized();
    const Vec3 along = cross(normal, across);
    const float radius = std::max(brush_radius_, 0.0f);
    const float spread = radius * std::clamp(scattering_, 0.0f, 100.0f) / 100.0f;
    const float turn = std::min(std::abs(random_rotation_), 180.0f);

    for (int i = 0; i < amount_; ++i) {
        Object* original = pool[static_cast<std::size_t>(w.random_range(0, static_cast<int>(pool.size())))];
        const float angle = w.random_range(0.0f, 360.0f) * kDegToRad;
        const float distance_out = spread * std::sqrt(w.random_value());  // even over the disc
        const Vec3 spot = hit.point + (across * std::cos(angle) + along * std::sin(angle)) * distance_out;
        const float width = ordered_range(w, random_scale_.min_width, random_scale_.max_width);
        const float height = ordered_range(w, random_scale_.min_height, random_scale_.max_height);
        const float yaw = w.random_range(-turn, turn);

        // Look for the surface from one brush radius above the spot to one below it.
        const auto surface = w.physics().ray_cast(spot + normal * radius, -normal, 2 * radius);
        if (!surface) continue;
        Vec3 up = surface->normal.normalized();
        if (up.length_squared() == 0) up = normal;

        const Quat rotation = Quat::angle_axis(yaw, up) * turn_up_to(up);
        Object& copy = w.copy(*original, surface->point + up * mesh_offset_, rotation);
        const Vec3 s = original->local_scale();
        copy.set_local_scale({s.x * width, s.y * height, s.z * width});
        copy.set_active(true);
        placed.push_back(&copy);
    }
    return placed;
}

}  // namespace cb
