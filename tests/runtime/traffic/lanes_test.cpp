// Lanes built from road centre lines: counts, junction numbers, and lanes that join end to start.
#include <gmock/gmock.h>

#include "tests/runtime/traffic/traffic_fixture.h"

namespace cb::test {
namespace {

struct Layout {
    const char* what;
    std::vector<RoadSegment> roads;
    int lanes;      // two a road plus one a way through each node
    int junctions;  // nodes of three roads or more
};

class LaneLayouts : public TrafficFixture, public ::testing::WithParamInterface<Layout> {};

TEST_P(LaneLayouts, EveryLaneLeadsOnAndJoinsTheNextEndToStart) {
    const Layout& c = GetParam();
    LaneGraph& g = roads(c.roads);
    ASSERT_EQ(static_cast<int>(g.lanes.size()), c.lanes);
    std::vector<int> junction_ids;
    for (std::size_t i = 0; i < g.lanes.size(); ++i) {
        const auto& lane = g.lanes[i];
        ASSERT_GE(lane.points.size(), 2u);
        ASSERT_FALSE(lane.next.empty()) << "lane " << i << " leads nowhere";
        for (int n : lane.next) {
            ASSERT_GE(n, 0);
            ASSERT_LT(n, static_cast<int>(g.lanes.size()));
            EXPECT_LT(distance(lane.points.back(), g.lanes[static_cast<std::size_t>(n)].points.front()), 1e-4f);
        }
        if (lane.junction >= 0 &&
            std::find(junction_ids.begin(), junction_ids.end(), lane.junction) == junction_ids.end())
            junction_ids.push_back(lane.junction);
    }
    EXPECT_EQ(static_cast<int>(junction_ids.size()), c.junctions);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaneLayouts,
                         ::testing::Values(
                             // 4 roads: 8 lanes, and at each of the 4 bends one lane each way.
                             Layout{"loop", road_loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 60}, {0, 0, 60}}), 8 + 8, 0},
                             // 7 roads; 4 bends of 2 ways, 2 T-junctions of 3 x 2 ways.
                             Layout{"grid", road_grid({0, 0, 0}, 2, 1, 60), 14 + 8 + 12, 2},
                             // One road: each end turns back.
                             Layout{"dead_end", {RoadSegment{{0, 0, 0}, {50, 0, 0}}}, 2 + 2, 0}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(TrafficFixture, RoadLanesKeepToTheRightOfTheCentreLine) {
    LaneGraph& g = roads({RoadSegment{{0, 0, 0}, {0, 0, 100}}});
    // Lane 0 drives toward +Z, whose right is +X; lane 1 drives back on the other side.
    EXPECT_NEAR(g.lanes[0].points.front().x, 1.75f, 1e-5f);
    EXPECT_NEAR(g.lanes[1].points.front().x, -1.75f, 1e-5f);
    EXPECT_GT(lane_direction(g.lanes[0], 1).z, 0.99f);
    EXPECT_LT(lane_direction(g.lanes[1], 1).z, -0.99f);
    EXPECT_NEAR(lane_length(g.lanes[0]), 100, 1e-3f);
    EXPECT_NEAR(lane_point(g.lanes[0], 30).z, 30, 1e-4f);
    EXPECT_NEAR(distance_to_lane(g.lanes[0], {4.75f, 0, 50}), 3, 1e-4f);
}

TEST_F(TrafficFixture, ALaneLeadingToAMissingLaneIsOneErrorLine) {
    LaneGraph& g = world.create("Broken").add<LaneGraph>();
    graph = &g;
    g.lanes.push_back({{{0, 0, 0}, {0, 0, 50}}, {7}, 40, -1});
    TrafficCar& car = car_on(0, 10, 36);
    frames(60 * 15);
    EXPECT_EQ(log.count(LogLevel::error), 1);
    EXPECT_TRUE(log.contains("lane 0 leads to lane 7, which does not exist"));
    EXPECT_EQ(car.lane, 0);
    EXPECT_LT(car.along, 50 - kCarLength / 2) << "stops before the end of a lane that leads nowhere";
    EXPECT_EQ(car.speed_kmh(), 0);
}

TEST_F(TrafficFixture, LanesChangedWhileCarsDriveAreMeasuredAgain) {
    LaneGraph& g = world.create("Short").add<LaneGraph>();
    graph = &g;
    g.lanes.push_back({{{0, 0, 0}, {0, 0, 50}}, {}, 40, -1});
    TrafficCar& car = car_on(0, 10, 36);
    frames(60 * 10);
    ASSERT_LT(car.along, 50) << "held at the end of its short lane";
    g.lanes[0].points.push_back({0, 0, 200});  // the road goes on
    frames(60 * 10);
    EXPECT_GT(car.along, 60) << "drives on along the lengthened lane";
    EXPECT_GT(car.object().position().z, 60);
}

}  // namespace
}  // namespace cb::test
