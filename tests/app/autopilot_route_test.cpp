// The autopilot's route through the city's junctions: turns the lanes take tighter than the bus
// can steer are driven as wider arcs, slowly enough for the bus to hold them, clear of the
// buildings.
#include "app/autopilot_route.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drive_scene.h"
#include "scenes/buses.h"
#include "support/harness.h"

namespace {

using autopilot_test::RoadSpot;

struct Turn {
    const char* what;
    RoadSpot from;
    RoadSpot to;
};

class RouteTurns : public ::testing::TestWithParam<Turn> {};

// The radius of the circle through three points seen from above (infinite when in line).
float radius(cb::Vec3 a, cb::Vec3 b, cb::Vec3 c) {
    const float ab = std::hypot(b.x - a.x, b.z - a.z), bc = std::hypot(c.x - b.x, c.z - b.z),
                ca = std::hypot(a.x - c.x, a.z - c.z);
    const float twice_area = std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
    return twice_area < 1e-6f ? INFINITY : ab * bc * ca / (2 * twice_area);
}

TEST_P(RouteTurns, NoBendIsTighterThanTheBusCanSteerAndTheWayKeepsClearOfTheBuildings) {
    const Turn t = GetParam();
    cb::test::Harness h;
    cb::World& w = h.world();
    const citybus::scenes::City city = citybus::scenes::build_city(w);
    const auto from = autopilot_test::kerb(city, t.from);
    const auto to = autopilot_test::kerb(city, t.to);
    const cb::Vec3 heading_from{std::sin(from.heading * cb::kDegToRad), 0, std::cos(from.heading * cb::kDegToRad)};
    const cb::Vec3 heading_to{std::sin(to.heading * cb::kDegToRad), 0, std::cos(to.heading * cb::kDegToRad)};
    const auto start = citybus::app::nearest_lane(*city.lanes, from.position, heading_from, false);
    const auto stop = citybus::app::nearest_lane(*city.lanes, to.position, heading_to, true);
    ASSERT_TRUE(start && stop);
    const citybus::app::RouteSettings settings;
    const auto route = citybus::app::plan_route(*city.lanes, from.position, *start, *stop, settings);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->crossings.size(), 1u) << "one junction on the way";

    float tightest = INFINITY;
    float sideways = 0;           // m/s^2 at the planned speed
    const std::size_t reach = 4;  // samples either side: 2 m
    for (std::size_t i = reach; i + reach <= route->stop_index(); ++i) {
        const float r = radius(route->points[i - reach], route->points[i], route->points[i + reach]);
        tightest = std::min(tightest, r);
        sideways = std::max(sideways, route->speed[i] * route->speed[i] / r);
    }
    EXPECT_GE(tightest, settings.min_turn_radius * 0.97f);
    EXPECT_LT(tightest, 30.0f) << "it does turn";
    EXPECT_LE(sideways, settings.corner_accel * 1.05f) << "slow enough in the bend";
    // Every point keeps the bus's side off the buildings, which stand back from the kerb by the
    // pavement; a near-side turn may cut across the corner of the pavement.
    const float building_line = city.plan.road_width * 0.5f + city.plan.pavement;
    for (const cb::Vec3& p : route->points) {
        float off = INFINITY;
        for (const cb::RoadSegment& r : city.roads) {
            const cb::Vec3 d = r.to - r.from;
            const float u = std::clamp(dot(p - r.from, d) / d.length_squared(), 0.0f, 1.0f);
            const cb::Vec3 q = r.from + d * u;
            off = std::min(off, std::max(std::abs(p.x - q.x), std::abs(p.z - q.z)));
        }
        ASSERT_LE(off, building_line - citybus::scenes::kBusSize.x * 0.5f - 0.5f) << "at " << p.x << ", " << p.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RouteTurns,
                         ::testing::Values(
                             // Along +X into the junction at grid corner (1, 1), then the near-side
                             // turn to -Z and the far-side turn to +Z.
                             Turn{"near_side_turn", {true, 0, 1, 0.5f}, {false, 1, 0, 0.5f, true}},
                             Turn{"far_side_turn", {true, 0, 1, 0.5f}, {false, 1, 1, 0.5f}}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
