// Agents walking the L-shaped mesh: arrival, the position and rotation switches, being disabled.
#include <gmock/gmock.h>

#include "tests/runtime/navigation/nav_fixture.h"

namespace cb::test {
namespace {

struct Walk {
    float speed;
    float stopping_distance;
};

class Arrival : public LShape, public ::testing::WithParamInterface<Walk> {};

TEST_P(Arrival, TheAgentWalksTheGroundToTheGoalAndStopsWithinItsStoppingDistance) {
    NavAgent& agent = walker(start);
    agent.speed = GetParam().speed;
    agent.stopping_distance = GetParam().stopping_distance;
    ASSERT_TRUE(agent.set_destination(goal));
    // Read before the first frame, this is the length of the whole path, the base for the time
    // limits below.
    const float length = agent.remaining_distance();
    Object& o = agent.object();
    int frame = 0;
    float top_speed = 0;
    // The cap of 3600 frames is a minute of simulated time, so a stuck agent fails the checks
    // below instead of looping forever. With a stopping distance of 0 the loop ends early only
    // when the remaining distance reaches exactly 0.
    for (; frame < 60 * 60 && agent.remaining_distance() > agent.stopping_distance; ++frame) {
        const Vec3 before = o.position();
        frames(1);
        ASSERT_TRUE(on_ground(o.position())) << "frame " << frame;
        top_speed = std::max(top_speed, flat_distance(before, o.position()) * 60.0f);
        // A frame lasts 16667 microseconds, slightly more than 1/60 s, so dividing by 59 leaves
        // room for that and for rounding. At speed 3 a frame covers about 0.0500 and the limit is
        // about 0.0508.
        ASSERT_LE(flat_distance(before, o.position()), agent.speed / 59.0f) << "never faster than its speed";
    }
    const float walked = static_cast<float>(frame) / 60.0f;
    // The shortest possible time is the path at full speed without the stopping distance: 30 units
    // at speed 3, stopping 1 short, take at least 29 / 3 = 9.7 s. The two extra seconds allowed
    // below leave time for speeding up and slowing down.
    const float least = (length - agent.stopping_distance) / agent.speed;
    EXPECT_GE(walked, least) << "it walked rather than jumped";
    EXPECT_LT(walked, least + 2.0f);
    EXPECT_GT(top_speed, agent.speed * 0.95f);
    EXPECT_LE(flat_distance(o.position(), goal), agent.stopping_distance + 0.05f);
    // An arrived agent no longer wants to move but still has its path; arrival is not the same as
    // having none.
    EXPECT_EQ(agent.desired_velocity(), Vec3::zero());
    EXPECT_TRUE(agent.has_path());
    const Vec3 rest = o.position();
    seconds(2);
    EXPECT_EQ(o.position(), rest) << "at rest once arrived";
}

INSTANTIATE_TEST_SUITE_P(Speeds, Arrival, ::testing::Values(Walk{1.5f, 0.3f}, Walk{3.0f, 1.0f}, Walk{1.0f, 0.0f}));

struct Switches {
    bool update_position;
    bool update_rotation;
};

class UpdateSwitches : public LShape, public ::testing::WithParamInterface<Switches> {};

TEST_P(UpdateSwitches, TheObjectFollowsOnlyWhereItIsAllowedTo) {
    NavAgent& agent = walker(start);
    agent.update_position = GetParam().update_position;
    agent.update_rotation = GetParam().update_rotation;
    Object& o = agent.object();
    // Starting turned away from the goal makes any turning visible, and any turning that should
    // not happen too.
    const Quat facing = Quat::euler(0, -90, 0);  // facing -X, away from the goal
    o.set_rotation(facing);
    ASSERT_TRUE(agent.set_destination(goal));
    seconds(3);
    EXPECT_GT(distance(agent.next_position(), start), 3.5f) << "the simulation walks either way";
    // With update_position off, next_position walks on alone while the object stays exactly at the
    // start.
    if (GetParam().update_position)
        EXPECT_EQ(o.position(), agent.next_position());
    else
        EXPECT_EQ(o.position(), start);
    if (GetParam().update_rotation) {
        // A dot product of 0.99 allows about 8 degrees between the facing and the way it walks.
        EXPECT_GT(dot(o.forward(), agent.velocity().normalized()), 0.99f) << "turned to face its way";
    } else {
        EXPECT_LT(angle_between(o.rotation(), facing), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateSwitches,
                         ::testing::Values(Switches{true, true}, Switches{true, false}, Switches{false, true},
                                           Switches{false, false}));

TEST_F(LShape, TheAgentTurnsNoFasterThanItsAngularSpeed) {
    NavAgent& agent = walker(start);
    agent.angular_speed = 90;
    agent.object().set_rotation(Quat::euler(0, -90, 0));
    ASSERT_TRUE(agent.set_destination(goal));
    frames(30);  // half a second: 45 degrees of the 180 it has to turn
    EXPECT_NEAR(angle_between(agent.object().rotation(), Quat::euler(0, -90, 0)), 45.0f, 2.0f);
}

enum class Off { agent_disabled, object_inactive };

class Switched : public LShape, public ::testing::WithParamInterface<Off> {
protected:
    // Both ways of switching off share one test body, since the agent must behave the same for
    // either.
    void switch_off(NavAgent& agent) {
        if (GetParam() == Off::agent_disabled)
            agent.set_enabled(false);
        else
            agent.object().set_active(false);
    }
};

TEST_P(Switched, OffAnAgentDoesNothingAndTakesNoDestination) {
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination(goal));
    frames(10);
    // Taken while the agent is under way, so a single further step or turn would show below.
    const Vec3 stopped = agent.object().position();
    const Quat turned = agent.object().rotation();
    switch_off(agent);
    seconds(1);
    EXPECT_EQ(agent.object().position(), stopped);
    EXPECT_EQ(agent.object().rotation(), turned);
    EXPECT_FALSE(agent.has_path());
    EXPECT_FALSE(agent.set_destination(goal));
    // The one warning has to cover the whole test: the refused destination may log it, but the
    // second spent switched off adds none.
    EXPECT_EQ(log.count(LogLevel::warning), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Switched, ::testing::Values(Off::agent_disabled, Off::object_inactive));

TEST_F(LShape, AWarpedAgentWalksOnFromWhereItWasPut) {
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination(goal));
    frames(10);
    // This point lies on the second leg, straight below the goal: from z = 10 to z = 20 leaves 10
    // units, hence the limit of 10.1.
    agent.warp({18, 0, 10});
    frames(1);
    EXPECT_LT(flat_distance(agent.path_corners().front(), {18, 0, 10}), 0.1f);
    EXPECT_LT(agent.remaining_distance(), 10.1f);
    EXPECT_LT(flat_distance(agent.object().position(), {18, 0, 10}), 0.1f);
}

TEST_F(LShape, AnObjectMovedByHandTakesItsAgentAlong) {
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination(goal));
    frames(10);
    // Only the object is moved here, not the agent. Within one frame the agent has to take over
    // the new place and plan from it: z = 12 to z = 20 leaves 8 units.
    agent.object().set_position({18, 0, 12});
    frames(1);
    EXPECT_LT(agent.remaining_distance(), 8.1f);
    EXPECT_LT(flat_distance(agent.next_position(), {18, 0, 12}), 0.1f);
}

TEST_F(LShape, ACopyOfAWalkingAgentStartsAfreshWhereItIsPlaced) {
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination(goal));
    frames(60);
    // The original is in the middle of its walk, so a path or a simulated position copied along
    // with it would pull the twin away from where it was put.
    Object& copy = world.copy(agent.object(), {18, 0, 6}, Quat::identity());
    NavAgent& twin = *copy.get<NavAgent>();
    EXPECT_FALSE(twin.has_path());
    frames(60);
    EXPECT_EQ(copy.position(), (Vec3{18, 0, 6})) << "no path of its own, so it stands";
    // The twin is a full agent once it has its own destination, and its path begins where it
    // stands.
    ASSERT_TRUE(twin.set_destination(goal));
    EXPECT_LT(flat_distance(twin.path_corners().front(), {18, 0, 6}), 0.05f);
}

}  // namespace
}  // namespace cb::test
