// Paths over a small L-shaped mesh: corners, unreachable points, planning from a dragged position.
#include <gmock/gmock.h>

#include "tests/runtime/navigation/nav_fixture.h"

namespace cb::test {
namespace {

using Paths = LShape;

TEST_F(Paths, CornersRunFromStartToGoalAroundTheBend) {
    const std::vector<Vec3> corners = find_navigation_path(world, start, goal);
    // Two corners would be a straight line from (2, 2) to (18, 20), so a path that stays on the
    // ground has at least one more.
    ASSERT_GE(corners.size(), 3u) << "the straight line leaves the ground, so the path must bend";
    EXPECT_LT(distance(corners.front(), start), 0.05f);
    EXPECT_LT(distance(corners.back(), goal), 0.05f);
    EXPECT_TRUE(polyline_on_ground(corners));
    // The bend hugs the inner corner, kept clear of it by about the walker's radius.
    bool near_inner_corner = false;
    // The first and last corners are the start and goal themselves, so only the bends between them
    // are looked at. The inner corner (16, 4) is where the far edge of the first leg meets the
    // near edge of the second.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        near_inner_corner |= flat_distance(corners[i], {16, 0, 4}) < 1.2f;
    EXPECT_TRUE(near_inner_corner);
}

TEST_F(Paths, AnAgentSeesTheSamePathFromItsPosition) {
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination(goal));
    EXPECT_TRUE(agent.has_path());
    EXPECT_FALSE(agent.path_partial());
    const std::vector<Vec3> expected = find_navigation_path(world, start, goal);
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(agent.path_corners().size(), expected.size());
    float length = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LT(distance(agent.path_corners()[i], expected[i]), 1e-4f) << "corner " << i;
        if (i > 0) length += distance(expected[i - 1], expected[i]);
    }
    // The remaining distance is the sum of the segments along the path, not the straight line to
    // the goal.
    EXPECT_NEAR(agent.remaining_distance(), length, 1e-3f);
    // It wants to set off toward the first bend at its speed.
    const Vec3 to_first = (expected[1] - expected[0]).normalized();
    // The wish is at full speed even before the first frame; desired_velocity does not wait for
    // the agent to speed up.
    EXPECT_NEAR(agent.desired_velocity().length(), agent.speed, 1e-3f);
    EXPECT_GT(dot(agent.desired_velocity().normalized(), to_first), 0.999f);
}

struct Unreachable {
    const char* what;
    Vec3 from;
    Vec3 to;
};

class NoPath : public LShape, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(NoPath, IsRefusedAndTheAgentStaysPut) {
    const Unreachable c = GetParam();
    // The world query and the agent must agree that there is no way.
    EXPECT_TRUE(find_navigation_path(world, c.from, c.to).empty());
    NavAgent& agent = walker(c.from);
    EXPECT_FALSE(agent.set_destination(c.to));
    EXPECT_FALSE(agent.has_path());
    EXPECT_TRUE(agent.path_corners().empty());
    // Infinity stands for "no path", so a test such as remaining distance below the stopping
    // distance cannot take a refused agent for an arrived one.
    EXPECT_TRUE(std::isinf(agent.remaining_distance()));
    EXPECT_EQ(log.count(LogLevel::warning), 1) << "one line says why";
    seconds(1);
    EXPECT_EQ(agent.object().position(), c.from);
    EXPECT_EQ(agent.desired_velocity(), Vec3::zero());
    EXPECT_EQ(log.count(LogLevel::warning), 1) << "and is not repeated every frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPath,
                         ::testing::Values(Unreachable{"goal beside the mesh", {2, 0, 2}, {8, 0, 15}},
                                           Unreachable{"goal far off", {2, 0, 2}, {60, 0, 60}},
                                           Unreachable{"goal high above", {2, 0, 2}, {18, 12, 20}},
                                           Unreachable{"agent off the mesh", {8, 0, 15}, {18, 0, 20}}),
                         [](const auto& param_info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "goal far off" becomes goal_far_off.
                             std::string n = param_info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(Paths, AGoalOnASeparateIslandGivesAPartialPathToTheNearestPoint) {
    // The L ends at x = 20 and the island starts at 30, a gap no path can cross.
    ground("Island", {30, 0, 36, 6});
    NavAgent& agent = walker(start);
    ASSERT_TRUE(agent.set_destination({33, 0, 3}));
    EXPECT_TRUE(agent.path_partial());
    // The agent accepts the goal, but its path ends on the L, on the near side of the gap.
    EXPECT_TRUE(on_ground(agent.path_corners().back()));
    EXPECT_TRUE(find_navigation_path(world, start, {33, 0, 3}).empty()) << "the world query wants a full path";
}

TEST_F(Paths, ADraggedAgentPlansFromWhereItWasPut) {
    // Dragged along the first leg, as a guide that follows a vehicle.
    NavAgent& agent = walker(start);
    // With this off the object stays at the start, and only the agent's own position is dragged.
    agent.update_position = false;
    // Five stops, x = 2, 5, 8, 11 and 14, all on the first leg and short of the bend.
    for (float x = 2; x <= 14; x += 3) {
        // The position is given 0.8 above the ground, so the path has to be brought down to the
        // mesh.
        agent.set_next_position({x, 0.8f, 1.5f});
        ASSERT_TRUE(agent.set_destination(goal));
        ASSERT_FALSE(agent.path_corners().empty());
        EXPECT_LT(flat_distance(agent.path_corners().front(), {x, 0, 1.5f}), 0.05f);
        EXPECT_NEAR(agent.path_corners().front().y, 0, 0.1f) << "on the ground, not at the given height";
        EXPECT_LT(distance(agent.path_corners().back(), goal), 0.05f);
        EXPECT_TRUE(polyline_on_ground(agent.path_corners()));
        // A frame runs between two drags, so the simulation has its chance to move the agent
        // before it is placed again.
        frames(1);
    }
    // Neither the drags nor the frames between them moved the object.
    EXPECT_EQ(agent.object().position(), start);
}

}  // namespace
}  // namespace cb::test
