// Cars driving their lanes: staying on them, keeping their gaps, taking junctions one at a time,
// braking for the bus.
#include <gmock/gmock.h>

#include <map>

#include "tests/runtime/traffic/traffic_fixture.h"

namespace cb::test {
namespace {

// A rectangle of four roads with a 70 km/h limit; bends are taken at 25 km/h.
struct Loop : TrafficFixture {
    Loop() { roads(road_loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 60}, {0, 0, 60}}, 70)); }

    // Lanes of one way round, in driving order, from road lane `first`.
    [[nodiscard]] std::vector<int> ring(int first) const {
        std::vector<int> out{first};
        for (int l = graph->lanes[static_cast<std::size_t>(first)].next[0]; l != first;
             l = graph->lanes[static_cast<std::size_t>(l)].next[0])
            out.push_back(l);
        return out;
    }
    // How far round the ring a car's centre is.
    [[nodiscard]] float ring_position(const std::vector<int>& r, const TrafficCar& c) const {
        float at = 0;
        for (int l : r) {
            if (l == c.lane) return at + c.along;
            at += lane_length(graph->lanes[static_cast<std::size_t>(l)]);
        }
        ADD_FAILURE() << "car on lane " << c.lane << " is not on this ring";
        return 0;
    }
    [[nodiscard]] float ring_length(const std::vector<int>& r) const {
        float total = 0;
        for (int l : r) total += lane_length(graph->lanes[static_cast<std::size_t>(l)]);
        return total;
    }
};

TEST_F(Loop, CarsStayOnTheirLanesAndKeepTheirGapsForAMinute) {
    const std::vector<std::vector<int>> rings{ring(0), ring(1)};
    const float speeds[] = {70, 30, 60, 45, 65, 35};
    std::vector<std::vector<TrafficCar*>> by_ring(2);
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (int i = 0; i < 6; ++i) by_ring[r].push_back(&car_on(rings[r][0], 0, speeds[i]));
    // Spread them out round each ring.
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (int i = 0; i < 6; ++i) {
            float at = ring_length(rings[r]) * static_cast<float>(i) / 6;
            for (int l : rings[r]) {
                const float len = lane_length(graph->lanes[static_cast<std::size_t>(l)]);
                if (at <= len) {
                    by_ring[r][static_cast<std::size_t>(i)]->lane = l;
                    by_ring[r][static_cast<std::size_t>(i)]->along = at;
                    break;
                }
                at -= len;
            }
        }

    std::map<const TrafficCar*, float> travelled;
    std::map<const TrafficCar*, Vec3> last;
    bool held_back = false;  // a fast car crawled along the middle of a long straight
    for (int f = 0; f < 60 * 60; ++f) {
        frames(1);
        for (std::size_t r = 0; r < rings.size(); ++r) {
            std::vector<float> at;
            for (TrafficCar* c : by_ring[r]) {
                const Vec3 p = c->object().position();
                ASSERT_LT(distance_to_lanes(p), 0.01f) << "frame " << f;
                ASSERT_LT(distance_to_lane(graph->lanes[static_cast<std::size_t>(c->lane)], p), 0.01f);
                if (last.count(c)) travelled[c] += distance(last[c], p);
                last[c] = p;
                at.push_back(ring_position(rings[r], *c));
                // Free, a 70 km/h car is past 55 km/h 40 m out of a bend and brakes for the
                // next one only 30 m before it.
                const bool long_straight = lane_length(graph->lanes[static_cast<std::size_t>(c->lane)]) > 80;
                if (c->cruiseSpeed == 70 && long_straight && c->along > 40 && c->along < 55 && c->speed_kmh() < 40)
                    held_back = true;
            }
            std::sort(at.begin(), at.end());
            const float len = ring_length(rings[r]);
            for (std::size_t i = 0; i < at.size(); ++i) {
                const float gap = i + 1 < at.size() ? at[i + 1] - at[i] : at[0] + len - at[i];
                ASSERT_GE(gap, kCarLength) << "frame " << f;
                // Bumper to bumper, at least the gap each keeps (6 m), give or take a step.
                ASSERT_GE(gap - kCarLength, 6 - 0.05f) << "frame " << f;
            }
        }
    }
    for (const auto& [car, metres] : travelled) EXPECT_GT(metres, 250) << "every car kept going";
    EXPECT_TRUE(held_back) << "faster cars caught up and followed slower ones";
}

TEST_F(TrafficFixture, AJunctionTakesOneCarAtATimeAndNobodyGetsStuck) {
    roads(road_grid({0, 0, 0}, 2, 2, 50));
    std::vector<TrafficCar*> fleet;
    for (int i = 0; i < 12; ++i) {
        // Every other road lane, a few metres in.
        TrafficCar& c = car_on(2 * i + (i % 2), 5, 40 + static_cast<float>(i % 3) * 5);
        fleet.push_back(&c);
    }
    std::map<const TrafficCar*, float> travelled;
    std::map<const TrafficCar*, Vec3> last;
    int busiest = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        frames(1);
        std::map<int, int> inside;
        for (TrafficCar* c : fleet) {
            const int j = graph->lanes[static_cast<std::size_t>(c->lane)].junction;
            if (j >= 0) {
                busiest = std::max(busiest, ++inside[j]);
                ASSERT_LE(inside[j], 1) << "two cars in junction " << j << " at frame " << f;
            }
            const Vec3 p = c->object().position();
            if (last.count(c)) travelled[c] += distance(last[c], p);
            last[c] = p;
        }
        for (std::size_t a = 0; a < fleet.size(); ++a)
            for (std::size_t b = a + 1; b < fleet.size(); ++b)
                ASSERT_FALSE(footprints_overlap(fleet[a]->object(), fleet[b]->object()))
                    << "cars " << a << " and " << b << " touch at frame " << f;
    }
    EXPECT_EQ(busiest, 1) << "junctions were used";
    for (const auto& [car, metres] : travelled) EXPECT_GT(metres, 200) << "no car waited for ever";
}

struct BusPlace {
    const char* what;
    Vec3 offset;  // from the car, in the car's frame (x right, z ahead)
    float yaw;    // of the bus, relative to the car
    float depth;  // half the bus's extent along the car's way
    bool stops;
};

class BusAhead : public Loop, public ::testing::WithParamInterface<BusPlace> {};

TEST_P(BusAhead, ACarBrakesOnlyForABusInItsWay) {
    const BusPlace c = GetParam();
    TrafficCar& car = car_on(0, 10, 50);  // along +X on the first road
    frames(1);
    Object& bus = world.create("Bus");
    bus.set_tag("Player");
    auto& box = bus.add<BoxCollider>();
    box.size = {2.5f, 3, 12};
    box.center = {0, 1.5f, 0};
    const Object& o = car.object();
    bus.set_position(o.position() + o.right() * c.offset.x + o.forward() * c.offset.z);
    bus.set_rotation(Quat::angle_axis(c.yaw, Vec3::up()) * o.rotation());
    // 60 m of straight road lie ahead before the bend.
    frames(60 * 6);
    if (c.stops) {
        EXPECT_EQ(car.speed_kmh(), 0);
        const float bumpers = dot(bus.position() - o.position(), o.forward()) - kCarLength / 2 - c.depth;
        EXPECT_GE(bumpers, 1.0f) << "stopped short of the bus";
        EXPECT_LE(bumpers, 4.0f) << "within a few metres of it";
        world.destroy(bus);
        frames(60 * 3);
        EXPECT_GT(car.speed_kmh(), 20) << "off again once the way is clear";
    } else {
        EXPECT_GT(car.speed_kmh(), 45) << "up to speed, past the bus or away from it";
    }
}

TEST_F(Loop, ACarGoesRoundABusStandingInItsLaneOnceTheWayRoundIsClear) {
    TrafficCar& car = car_on(0, 10, 50);  // along +X on the first road
    frames(1);
    const Object& o = car.object();
    const Vec3 lane_left = -o.right();
    Object& bus = world.create("Bus");
    bus.set_tag("Player");
    auto& box = bus.add<BoxCollider>();
    box.size = {2.5f, 3, 12};
    box.center = {0, 1.5f, 0};
    bus.set_position(o.position() + o.forward() * 30);
    bus.set_rotation(o.rotation());
    // An oncoming car standing on the way round, 20 m past the bus, keeps it waiting behind the bus.
    int oncoming = -1;
    for (std::size_t i = 0; i < graph->lanes.size() && oncoming < 0; ++i) {
        const auto& pts = graph->lanes[i].points;
        if (graph->lanes[i].junction < 0 && pts.front().x > pts.back().x && std::abs(pts.front().z) < 5)
            oncoming = static_cast<int>(i);
    }
    ASSERT_GE(oncoming, 0);
    const float blocker_x = bus.position().x + 20;
    TrafficCar& other =
        car_on(oncoming, graph->lanes[static_cast<std::size_t>(oncoming)].points.front().x - blocker_x, 0);
    const Vec3 start = o.position();
    float widest = 0;
    float stood = 0;
    for (int f = 0; f < 60 * 24; ++f) {
        if (f == 60 * 10) world.destroy(other.object());  // then it is gone
        frames(1);
        if (f < 60 * 10 && car.speed_kmh() == 0) stood += 1.0f / 60;
        if (f < 60 * 10) {
            EXPECT_LT(dot(o.position() - start, lane_left), 0.5f) << "no swing out while it stands there";
        }
        widest = std::max(widest, dot(o.position() - start, lane_left));
    }
    EXPECT_GT(stood, 2.5f) << "it waited behind the bus while a car was on the way round";
    EXPECT_GT(widest, 2.5f) << "it swung out round the bus";
    EXPECT_GT(dot(o.position() - bus.position(), o.forward()), 10) << "past the bus";
    EXPECT_LT(distance_to_lanes(o.position()), 0.01f) << "back on a lane";
    EXPECT_GT(car.speed_kmh(), 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, BusAhead,
                         ::testing::Values(BusPlace{"ahead_in_lane", {0, 0, 30}, 0, 6, true},
                                           BusPlace{"across_the_lane", {0, 0, 30}, 90, 1.25f, true},
                                           BusPlace{"oncoming_lane", {-3.5f, 0, 30}, 180, 6, false},
                                           BusPlace{"behind", {0, 0, -15}, 0, 6, false}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(Loop, ACarPlacedByTheSceneFindsItsLaneAndDrivesItsWay) {
    TrafficCar& car = *car_object("Placed").get<TrafficCar>();
    car.object().set_position({40, 0, -1.2f});         // near the lane along +X, a little off it
    car.object().set_rotation(Quat::euler(0, 90, 0));  // facing +X
    frames(1);
    EXPECT_EQ(car.lane, 0);
    EXPECT_NEAR(car.along, 33, 0.1f) << "the lane begins 7 m into the road, past the bend";
    EXPECT_LT(distance_to_lane(graph->lanes[0], car.object().position()), 0.01f);
    const float x = car.object().position().x;
    frames(60 * 3);
    EXPECT_GT(car.object().position().x, x + 5);
}

TEST_F(Loop, NothingMovesWhileTheGameIsPaused) {
    TrafficCar& car = car_on(0, 10, 50);
    frames(30);
    const Vec3 at = car.object().position();
    world.set_time_scale(0);
    frames(60);
    EXPECT_EQ(car.object().position(), at);
}

}  // namespace
}  // namespace cb::test
