// Taking a junction: the first car to stand at its line goes first, a car never waits on one that
// waits for it, and a car the bus holds back lets the others go.
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "support/testing/traffic.h"
#include "tests/runtime/traffic/traffic_fixture.h"

namespace cb::test {
namespace {

// Where the cars on junction lanes are, frame after frame, and which cars have driven through.
struct JunctionWatch {
    std::set<const TrafficCar*> through;  // have been on a lane of the watched junction
    int most_inside = 0;

    void look(const LaneGraph& g, const std::vector<TrafficCar*>& fleet, int junction) {
        int inside = 0;
        for (const TrafficCar* c : fleet)
            if (g.lanes[static_cast<std::size_t>(c->lane)].junction == junction) {
                through.insert(c);
                ++inside;
            }
        most_inside = std::max(most_inside, inside);
    }
};

// The middle crossroads of a 2 x 2 grid, with the four lanes that lead into it.
struct Crossroads : TrafficFixture {
    int junction = -1;
    std::vector<int> approaches;

    Crossroads() {
        roads(road_grid({0, 0, 0}, 2, 2, 50));
        for (std::size_t i = 0; i < graph->lanes.size(); ++i) {
            const auto& lane = graph->lanes[i];
            if (lane.junction < 0 || distance(lane.points.front(), {50, 0, 50}) > 10) continue;
            junction = lane.junction;
        }
        for (std::size_t i = 0; i < graph->lanes.size(); ++i) {
            const auto& lane = graph->lanes[i];
            if (lane.junction >= 0 || lane.next.empty()) continue;
            if (graph->lanes[static_cast<std::size_t>(lane.next[0])].junction == junction)
                approaches.push_back(static_cast<int>(i));
        }
    }
    [[nodiscard]] float length(int lane) const { return lane_length(graph->lanes[static_cast<std::size_t>(lane)]); }
};

TEST_F(Crossroads, FourApproachesEachWithACarCloseBehindTheFirstAllGetThrough) {
    ASSERT_GE(junction, 0);
    ASSERT_EQ(approaches.size(), 4u);
    // On every approach a car stands 11 m short of the line and a faster one closes up behind it:
    // the one behind is within asking distance first.
    std::vector<TrafficCar*> fleet;
    for (int lane : approaches) {
        const float leader = length(lane) - kCarLength / 2 - 11;
        fleet.push_back(&car_on(lane, leader, 40));
        TrafficCar& follower = car_on(lane, leader - kCarLength - 7, 40);
        test::traffic_car_speed(follower) = 60;  // closing up on the one ahead
        fleet.push_back(&follower);
    }
    JunctionWatch watch;
    for (int f = 0; f < 60 * 40; ++f) {
        frames(1);
        watch.look(*graph, fleet, junction);
        ASSERT_LE(watch.most_inside, 1) << "two cars in the junction at frame " << f;
    }
    EXPECT_EQ(watch.through.size(), fleet.size()) << "every car drove through the crossroads";
}

TEST_F(Crossroads, FirstToTheLineIsFirstThrough) {
    // Cars on the four approaches reach the line one after another; they cross in that order.
    std::vector<TrafficCar*> fleet;
    for (std::size_t i = 0; i < approaches.size(); ++i)
        fleet.push_back(&car_on(approaches[i], length(approaches[i]) - 30 + 6 * static_cast<float>(i), 30));
    std::vector<const TrafficCar*> order;
    for (int f = 0; f < 60 * 30; ++f) {
        frames(1);
        for (const TrafficCar* c : fleet)
            if (graph->lanes[static_cast<std::size_t>(c->lane)].junction == junction &&
                std::find(order.begin(), order.end(), c) == order.end())
                order.push_back(c);
    }
    EXPECT_THAT(order, ::testing::ElementsAre(fleet[3], fleet[2], fleet[1], fleet[0]));
}

// Two ways through one junction that do not touch, like a right turn beside a crossing road.
struct TwoWays : TrafficFixture {
    int way_a = -1;
    int way_b = -1;

    TwoWays() {
        graph = &world.create("Lanes").add<LaneGraph>();
        for (const float z : {0.0f, 12.0f}) {
            const int first = static_cast<int>(graph->lanes.size());
            graph->lanes.push_back({{{-60, 0, z}, {-6, 0, z}}, {first + 1}});
            graph->lanes.push_back({{{-6, 0, z}, {6, 0, z}}, {first + 2}, 40, 0});
            graph->lanes.push_back({{{6, 0, z}, {60, 0, z}}, {}});
        }
        way_a = 0;
        way_b = 3;
    }
};

TEST_F(TwoWays, ACarHeldBackByTheBusStandingInTheJunctionLetsTheOthersGo) {
    TrafficCar& first = car_on(way_a, 40, 30);  // nearer the junction: it asks first
    TrafficCar& second = car_on(way_b, 25, 30);
    Object& bus = world.create("Bus");
    bus.set_tag("Player");
    auto& box = bus.add<BoxCollider>();
    box.size = {2.5f, 3, 12};
    box.center = {0, 1.5f, 0};
    bus.set_position({0, 0, 0});  // across the first car's way through the junction
    bus.set_rotation(Quat::euler(0, 0, 0));

    frames(60 * 20);
    EXPECT_EQ(first.lane, way_a) << "the first car still waits for the bus";
    EXPECT_EQ(first.speed_kmh(), 0);
    EXPECT_EQ(second.lane, way_b + 2) << "the second car went through meanwhile";

    world.destroy(bus);
    frames(60 * 10);
    EXPECT_EQ(first.lane, way_a + 2) << "the first car follows once the bus has gone";
}

}  // namespace
}  // namespace cb::test
