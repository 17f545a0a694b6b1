// A world with the navigation system and helpers for walkable boxes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/navigation.h"
#include "runtime/navigation/navigation_system.h"
#include "support/test_log.h"

namespace cb::test {

constexpr std::int64_t kFrameUs = 16667;

// A footprint on the ground, seen from above.
struct Area {
    float x0, z0, x1, z1;
    [[nodiscard]] bool holds(Vec3 p, float margin = 0.01f) const {
        return p.x >= x0 - margin && p.x <= x1 + margin && p.z >= z0 - margin && p.z <= z1 + margin;
    }
};

inline float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct NavFixture : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};

    NavFixture() { install_navigation(world); }

    // A box whose top face, at height `top`, covers `area`.
    Object& ground(const char* name, Area area, float top = 0, bool walkable = true) {
        Object& o = world.create(name);
        o.set_position({(area.x0 + area.x1) / 2, top - 0.5f, (area.z0 + area.z1) / 2});
        auto& s = o.add<NavSurface>();
        s.size = {area.x1 - area.x0, 1, area.z1 - area.z0};
        s.walkable = walkable;
        return o;
    }

    NavAgent& walker(Vec3 at) {
        Object& o = world.create("Walker");
        o.set_position(at);
        return o.add<NavAgent>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step_frame(kFrameUs);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 1e6 / kFrameUs))); }
};

// Two corridors meeting at a right angle: along X, then up Z.
struct LShape : NavFixture {
    const Area leg_x{0, 0, 20, 4};
    const Area leg_z{16, 2, 20, 22};
    const Vec3 start{2, 0, 2};
    const Vec3 goal{18, 0, 20};

    LShape() {
        ground("RoadX", leg_x);
        ground("RoadZ", leg_z);
    }
    [[nodiscard]] bool on_ground(Vec3 p) const { return leg_x.holds(p) || leg_z.holds(p); }
    // Every point of the polyline, at 10 cm steps, stands on one of the two boxes.
    [[nodiscard]] bool polyline_on_ground(const std::vector<Vec3>& pts) const {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const float len = flat_distance(pts[i - 1], pts[i]);
            const int n = std::max(1, static_cast<int>(len / 0.1f));
            for (int k = 0; k <= n; ++k)
                if (!on_ground(lerp(pts[i - 1], pts[i], static_cast<float>(k) / static_cast<float>(n)))) return false;
        }
        return true;
    }
};

}  // namespace cb::test
