// A world with the traffic system, a lane graph built from roads, and car helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics.h"
#include "platform/traffic.h"
#include "runtime/traffic/traffic_system.h"
#include "support/test_log.h"

namespace cb::test {

// A sixtieth of a second rounded to whole microseconds, so frames(60) is one second to within 20
// microseconds.
constexpr std::int64_t kFrameUs = 16667;
constexpr float kCarLength = 4.5f;
constexpr float kCarWidth = 1.8f;

struct TrafficFixture : ::testing::Test {
    // Must stay declared before world, which holds its address: members are built in this order
    // and destroyed in reverse, so the log outlives the world.
    TestLog log;
    World world;
    LaneGraph* graph = nullptr;

    explicit TrafficFixture(std::uint64_t seed = 1) : world(Services{.log = &log}, WorldSettings{.seed = seed}) {
        install_traffic(world);
    }

    LaneGraph& roads(const std::vector<RoadSegment>& segments) {
        graph = &world.create("Lanes").add<LaneGraph>();
        build_lanes(*graph, segments);
        return *graph;
    }

    // A car as a scene would build one: tagged, a kinematic body and a box.
    Object& car_object(const char* name) {
        Object& o = world.create(name);
        o.set_tag("TrafficCar");
        o.add<Rigidbody>().kinematic = true;
        auto& box = o.add<BoxCollider>();
        box.size = {kCarWidth, 1.5f, kCarLength};
        // Half the height of 1.5, which puts the bottom of the box at the object's origin.
        box.center = {0, 0.75f, 0};
        o.add<TrafficCar>();
        return o;
    }
    TrafficCar& car_on(int lane, float along, float cruise_kmh) {
        TrafficCar& c = *car_object("Car").get<TrafficCar>();
        c.lane = lane;
        c.along = along;
        c.cruiseSpeed = cruise_kmh;
        return c;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step_frame(kFrameUs);
    }

    // Call roads() first, since graph is null until then. A graph without lanes gives INFINITY.
    [[nodiscard]] float distance_to_lanes(Vec3 p) const {
        float best = INFINITY;
        for (const auto& lane : graph->lanes) best = std::min(best, distance_to_lane(lane, p));
        return best;
    }
    [[nodiscard]] std::vector<Object*> cars() const { return world.find_all_with_tag("TrafficCar"); }
};

// Whether two cars' footprints (seen from above) overlap.
inline bool footprints_overlap(const Object& a, const Object& b) {
    auto axes = [](const Object& o) { return std::pair{o.right(), o.forward()}; };
    const auto [ar, af] = axes(a);
    const auto [br, bf] = axes(b);
    const Vec3 d = b.position() - a.position();
    const Vec3 tests[4] = {ar, af, br, bf};
    for (const Vec3& n : tests) {
        // Half the length of the car's shadow on axis n: its half width and half length, each
        // weighted by how far that side points along n.
        auto extent = [&](Vec3 r, Vec3 f) {
            return std::abs(dot(r, n)) * kCarWidth / 2 + std::abs(dot(f, n)) * kCarLength / 2;
        };
        if (std::abs(dot(d, n)) > extent(ar, af) + extent(br, bf)) return false;
    }
    return true;
}

}  // namespace cb::test
