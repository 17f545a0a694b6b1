// A small stand-in for the physics world: a flat square of ground, level or tilted, that ray
// casts can hit. Put behind a bare world's physics with UsePhysics (support/testing/physics.h).
#pragma once

#include <cmath>
#include <optional>

#include "platform/physics.h"

namespace cb::test {

class TestGround : public Physics {
public:
    // The ground passes through `centre` with `normal`; it reaches `half_size` along its plane.
    TestGround(Vec3 centre, Vec3 normal, float half_size)
        : centre_(centre), normal_(normal.normalized()), half_(half_size) {}

    [[nodiscard]] std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance) const override {
        ++casts;
        const Vec3 d = direction.normalized();
        const float towards = dot(d, normal_);
        if (std::abs(towards) < 1e-6f) return std::nullopt;
        const float t = dot(centre_ - origin, normal_) / towards;
        if (t < 0 || t > max_distance) return std::nullopt;
        const Vec3 p = origin + d * t;
        const Vec3 in_plane = p - centre_;
        if (std::abs(in_plane.x) > half_ || std::abs(in_plane.z) > half_ || std::abs(in_plane.y) > half_)
            return std::nullopt;
        RayHit hit;
        hit.point = p;
        hit.normal = normal_;
        hit.distance = t;
        return hit;
    }
    [[nodiscard]] Vec3 gravity() const override { return {0, -9.81f, 0}; }

    mutable int casts = 0;

private:
    Vec3 centre_;
    Vec3 normal_;
    float half_;
};

}  // namespace cb::test
