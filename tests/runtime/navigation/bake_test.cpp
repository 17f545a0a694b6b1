// When and from what the mesh is baked: scene loads, blockers, and surfaces that cannot be walked.
#include <gmock/gmock.h>

#include "tests/runtime/navigation/nav_fixture.h"

namespace cb::test {
namespace {

using Bake = NavFixture;

TEST_F(Bake, EachSceneLoadBakesTheNewScenesSurfaces) {
    // The two plazas have the same name and size but lie 100 units apart, so a mesh kept from West
    // would still answer the first query after East is loaded.
    world.register_scene("West", [this](World&) { ground("Plaza", {0, 0, 10, 10}); });
    world.register_scene("East", [this](World&) { ground("Plaza", {100, 0, 110, 10}); });
    world.load_scene("West");
    frames(1);
    EXPECT_NE(navigation_mesh(world), nullptr);
    EXPECT_FALSE(find_navigation_path(world, {1, 0, 1}, {9, 0, 9}).empty());
    world.load_scene("East");
    frames(1);
    EXPECT_TRUE(find_navigation_path(world, {1, 0, 1}, {9, 0, 9}).empty());
    EXPECT_FALSE(find_navigation_path(world, {101, 0, 1}, {109, 0, 9}).empty());
}

TEST_F(Bake, AnAgentPathIsPlannedAgainOnTheNewMesh) {
    ground("West", {0, 0, 10, 10});
    NavAgent& agent = walker({1, 0, 5});
    ASSERT_TRUE(agent.set_destination({9, 0, 9}));
    ground("East", {20, 0, 30, 10});
    // The bridge runs from x = 9 to 21 and so overlaps West, which ends at 10, and East, which
    // starts at 20, by one unit each.
    Object& bridge = ground("Bridge", {9, 3, 21, 7});
    frames(1);  // baked at the end of the frame the surfaces arrived in
    ASSERT_TRUE(agent.set_destination({28, 0, 5}));
    EXPECT_FALSE(agent.path_partial());
    world.destroy(bridge);
    frames(2);
    // No new destination is set after the bridge goes; the agent keeps its old one and replans by
    // itself. The goal is now across a gap of 10 units, so the path is partial and ends at West's
    // edge, x = 10.
    EXPECT_TRUE(agent.has_path()) << "planned again without the bridge";
    EXPECT_TRUE(agent.path_partial());
    EXPECT_LT(agent.path_corners().back().x, 10.01f);
}

TEST_F(Bake, ABlockerCutsItsFootprintOutAndPathsGoAroundIt) {
    ground("Plaza", {0, 0, 30, 30});
    Object& block = ground("Building", {10, 10, 20, 20}, 5, false);
    // The box is centred at height 4.5 and is 10 tall after scaling, so it reaches from -0.5 to
    // 9.5.
    block.set_local_scale({1, 10, 1});  // tall: from below the plaza to well above it
    // Drawn 0.2 inside the building's edges, so a path that only brushes the edge does not count
    // as crossing.
    const Area inside{10.2f, 10.2f, 19.8f, 19.8f};
    const std::vector<Vec3> corners = find_navigation_path(world, {2, 0, 15}, {28, 0, 15});
    ASSERT_GE(corners.size(), 3u);
    // Samples along each segment are needed because two corners outside the building can still be
    // joined by a line through it.
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k)
            ASSERT_FALSE(inside.holds(lerp(corners[i - 1], corners[i], static_cast<float>(k) / 100.0f), 0))
                << "segment " << i;
}

TEST_F(Bake, AStepUpToAPavementIsWalkedButAWallIsNot) {
    ground("Road", {0, 0, 10, 10});
    ground("Pavement", {10, 0, 14, 10}, 0.15f);
    // The terminal rises 1.05 above the pavement beside it, against the pavement's 0.15 above the
    // road.
    ground("Terminal", {14, 0, 20, 10}, 1.2f);
    EXPECT_FALSE(find_navigation_path(world, {2, 0, 5}, {12, 0.15f, 5}).empty());
    EXPECT_TRUE(find_navigation_path(world, {2, 0, 5}, {18, 1.2f, 5}).empty());
    const auto on_road = nearest_navigation_point(world, {5, 0.5f, 5});
    ASSERT_TRUE(on_road);
    EXPECT_NEAR(on_road->y, 0, 0.02f) << "flat ground keeps its height";
}

TEST_F(Bake, GroundTooNarrowToWalkIsOneErrorLineAndNoMesh) {
    ground("Kerb", {0, 0, 0.4f, 10});
    // This frame makes the failing bake and its one error line; the agent's request below must not
    // add another.
    frames(1);
    EXPECT_EQ(navigation_mesh(world), nullptr);
    EXPECT_EQ(log.count(LogLevel::error), 1);
    EXPECT_TRUE(log.contains("Navigation mesh could not be built"));
    NavAgent& agent = walker({0.2f, 0, 5});
    EXPECT_FALSE(agent.set_destination({0.2f, 0, 9}));
    EXPECT_EQ(log.count(LogLevel::error), 1) << "the failed bake is not tried again for every query";
}

}  // namespace
}  // namespace cb::test
