// Keep-clear areas: a car never comes to rest with any part in one (it waits short of it until
// there is room beyond), drives on through one it has room to leave, and one already in it when
// the way ahead stops drives on out of it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/runtime/traffic/traffic_fixture.h"

namespace cb::test {
namespace {

// One long straight road along +X; its first lane runs from x 0 toward x 300.
struct Straight : TrafficFixture {
    int lane = 0;
    Straight() {
        roads({{{0, 0, 0}, {300, 0, 0}, 50}});
        const auto& l = graph->lanes[0];
        EXPECT_LT(l.points.front().x, l.points.back().x);
    }
    // An area across the lane from x `from` to `to`.
    KeepClear& area(float from, float to) {
        Object& o = world.create("Area");
        o.set_position({(from + to) / 2, 0, lane_point(graph->lanes[0], 0).z});
        auto& k = o.add<KeepClear>();
        k.size = {4, 3, to - from};
        o.set_euler_angles({0, 90, 0});  // its length along the road
        return k;
    }
    // The car's front and rear bumpers along x.
    static float front(const TrafficCar& c) { return c.object().position().x + kCarLength / 2; }
    static float rear(const TrafficCar& c) { return c.object().position().x - kCarLength / 2; }
};

TEST_F(Straight, ACarWaitsShortOfAnAreaItWouldStandInAndGoesOnOnceThereIsRoomBeyond) {
    // A car standing at x 150 holds the queue; the one behind would stand from x 139.25 to 143.75.
    TrafficCar& stopped = car_on(lane, 150, 0);
    TrafficCar& follower = car_on(lane, 60, 40);
    area(138, 142);
    frames(60 * 30);
    ASSERT_EQ(follower.speed_kmh(), 0);
    EXPECT_LT(front(follower), 138.0f) << "short of the area";
    EXPECT_GT(front(follower), 134.0f) << "close to it";

    // The way ahead clears: it drives through.
    stopped.object().set_active(false);
    frames(60 * 10);
    EXPECT_GT(rear(follower), 142.0f);
}

TEST_F(Straight, AnAreaACarHasRoomToLeaveDoesNotHoldItUp) {
    car_on(lane, 150, 0);
    TrafficCar& follower = car_on(lane, 60, 40);
    area(100, 104);
    frames(60 * 30);
    ASSERT_EQ(follower.speed_kmh(), 0);
    // Where it stands without any area: 6 m behind the standing car.
    EXPECT_NEAR(front(follower), 150 - kCarLength / 2 - 6, 0.2f);
}

TEST_F(Straight, ACarAlreadyInAnAreaDrivesOnOutOfIt) {
    TrafficCar& follower = car_on(lane, 100, 40);
    frames(2);
    area(95, 110);  // round the car as it drives
    TrafficCar& stopped = car_on(lane, 125, 0);
    (void)stopped;
    frames(60 * 20);
    EXPECT_EQ(follower.speed_kmh(), 0);
    EXPECT_GT(front(follower), 110.0f) << "it has not stopped where it stood in the area";
}

}  // namespace
}  // namespace cb::test
