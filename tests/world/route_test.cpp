// Route swap, route guidance and the minimap followers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "support/harness.h"
#include "world/AgentPath.h"
#include "world/MapFollowPlayer.h"
#include "world/NavPng.h"
#include "world/NavigationDebugger.h"
#include "world/RoutOnOff.h"

namespace {

using cb::Object;
using cb::Quat;
using cb::Vec3;

// Shared by all the tests here. w refers into h, so h must be declared first.
struct RouteTest : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();
};

// ---------------------------------------------------------------------------------------------
// Route swap

TEST_F(RouteTest, RouteSwapFollowsTheBusInAndOutOfItsVolume) {
    // Each event is 'i' (the bus enters), 'o' (it leaves), 'c' (a car enters), 'x' (a car leaves);
    // after each the shown route is '1', '2', or '-' while neither was switched yet.
    struct Case {
        // One letter per event, and in shown one character for the state after it, so both strings
        // have the same length.
        std::string events;
        std::string shown;
    };
    // In the last case, "cixo", the car's entry leaves both routes on ('-'), the bus's entry shows
    // route 1, the car's exit changes nothing ('1' again) and the bus's exit shows route 2, which
    // gives "-112".
    const std::vector<Case> cases{
        {"io", "12"},     {"ioio", "1212"}, {"oi", "21"},  // the bus started inside: a leave first
        {"iio", "112"},                                    // a second enter without a leave changes nothing
        {"ioo", "122"},   {"cx", "--"},                    // only the bus counts
        {"cixo", "-112"},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so that the routes and flags left by one sequence cannot
        // affect the next.
        cb::test::Harness run;
        cb::World& world = run.world();
        Object& volume = world.create("RouteVolume");
        volume.add<cb::BoxCollider>().trigger = true;
        auto& swap = volume.add<RoutOnOff>();
        Object& r1 = world.create("Rout_1");
        Object& r2 = world.create("Rout_2");
        swap.Rout_1 = &r1;
        swap.Rout_2 = &r2;
        Object& bus = world.create("BusBody");
        bus.set_tag("Bus");
        auto& bus_box = bus.add<cb::BoxCollider>();
        auto& car_box = world.create("Car").add<cb::BoxCollider>();
        run.frames(1);
        // Both flags start out true, matching the '-' state in which neither route has been hidden
        // yet.
        EXPECT_TRUE(swap.isRout1);
        EXPECT_TRUE(swap.isRout2);

        std::string shown;
        for (char e : c.events) {
            cb::Collider& who = (e == 'i' || e == 'o') ? static_cast<cb::Collider&>(bus_box) : car_box;
            if (e == 'i' || e == 'c')
                world.send_trigger_enter(volume, who);
            else
                world.send_trigger_exit(volume, who);
            if (r1.active_self() && r2.active_self())
                shown += '-';
            else
                shown += r1.active_self() ? '1' : '2';
            // Whatever the order of events, the two routes must not both be hidden.
            EXPECT_TRUE(r1.active_self() || r2.active_self());
        }
        EXPECT_EQ(shown, c.shown) << "events " << c.events;
    }
}

TEST_F(RouteTest, RouteSwapAsTheBusDrivesThroughTheVolume) {
    Object& volume = w.create("RouteVolume");
    volume.set_position({0, 1.5f, 0});
    auto& box = volume.add<cb::BoxCollider>();
    box.trigger = true;
    // The volume reaches 3 m either side of z 0 and the bus body 5.5 m either side of its centre,
    // so they overlap while the bus is within 8.5 m of z 0.
    box.size = {10, 3, 6};
    auto& swap = volume.add<RoutOnOff>();
    Object& r1 = w.create("Rout_1");
    Object& r2 = w.create("Rout_2");
    // Starting with route 2 alone makes the first switch visible and lets the loop demand that
    // exactly one route is shown throughout.
    r1.set_active(false);
    swap.Rout_1 = &r1;
    swap.Rout_2 = &r2;
    Object& bus = w.create("Bus");
    bus.set_position({0, 1.5f, -30});
    bus.add<cb::Rigidbody>().kinematic = true;
    Object& body = w.create("BusBody", &bus);
    body.set_tag("Bus");
    body.add<cb::BoxCollider>().size = {2.5f, 3, 11};
    h.frames(2);

    std::string shown;
    // 300 steps of 0.2 m take the bus from z -30 to z 30, right through the volume and out on the
    // far side.
    for (int i = 0; i < 300; ++i) {
        bus.translate({0, 0, 0.2f});
        h.frames(1);
        ASSERT_NE(r1.active_self(), r2.active_self());
        const char now = r1.active_self() ? '1' : '2';
        // Only changes are recorded, so a flicker at either edge would lengthen the string beyond
        // "212".
        if (shown.empty() || shown.back() != now) shown += now;
        const float z = bus.position().z;
        // The check stops at 7 m rather than the full 8.5 m, which leaves 1.5 m, about seven
        // steps, for the overlap to be noticed.
        if (z > -7 && z < 7) {
            EXPECT_EQ(now, '1') << z;
        }
    }
    EXPECT_EQ(shown, "212");
}

// ---------------------------------------------------------------------------------------------
// Minimap followers

TEST_F(RouteTest, MapMarkerTakesTheBusPoseAndTheMapCameraKeepsItsHeightAndHeading) {
    Object& bus = w.create("Bus");
    bus.set_tag("Player");
    bus.set_position({10, 2, -4});
    Object& marker = w.create("NavPng");
    auto& png = marker.add<NavPng>();
    Object& camera = w.create("MiniMapCamera");
    camera.set_position({0, 80, 0});
    camera.set_rotation(Quat::euler(90, 0, 0));
    const Quat camera_heading = camera.rotation();
    auto& follow = camera.add<MapFollowPlayer>();
    h.frames(1);
    // Neither follower was given a target; both found the bus by its "Player" tag.
    EXPECT_EQ(png.FollowObj.get(), &bus);
    EXPECT_EQ(follow.FollowObj.get(), &bus);

    const Quat tilted = Quat::euler(8, 135, -5);  // pitch and roll too
    bus.set_position({-25, 3.5f, 60});
    bus.set_rotation(tilted);
    h.frames(3);
    EXPECT_EQ(marker.position(), (Vec3{-25, 3.5f, 60}));
    EXPECT_LT(cb::angle_between(marker.rotation(), tilted), 0.01f);
    // The camera takes only x and z from the bus: its height stays 80 although the bus is now at
    // 3.5, and its rotation ignores the tilt that the marker copies.
    EXPECT_EQ(camera.position(), (Vec3{-25, 80, 60}));
    EXPECT_EQ(camera.rotation(), camera_heading);

    // The bus gone: both keep where they are.
    w.destroy(bus);
    h.frames(3);
    EXPECT_EQ(marker.position(), (Vec3{-25, 3.5f, 60}));
    EXPECT_EQ(camera.position(), (Vec3{-25, 80, 60}));
}

TEST_F(RouteTest, FollowersWithoutABusDoNothing) {
    Object& marker = w.create("NavPng");
    marker.set_position({1, 2, 3});
    marker.add<NavPng>();
    Object& camera = w.create("MiniMapCamera");
    camera.set_position({4, 50, 6});
    camera.add<MapFollowPlayer>();
    h.frames(5);
    EXPECT_EQ(marker.position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(camera.position(), (Vec3{4, 50, 6}));
}

TEST_F(RouteTest, FollowersMoveAtThePhysicsRate) {
    Object& bus = w.create("Bus");
    bus.set_tag("Player");
    Object& marker = w.create("NavPng");
    marker.add<NavPng>();
    h.frames(1);
    // A frame too short for a physics step leaves the marker where it was.
    bus.set_position({5, 0, 5});
    // One millisecond. The marker must still be at the origin, where it stood with the bus after
    // the first frame; the two full frames that follow bring it to the new place.
    w.step_frame(1000);
    EXPECT_EQ(marker.position(), Vec3{});
    h.frames(2);
    EXPECT_EQ(marker.position(), (Vec3{5, 0, 5}));
}

// ---------------------------------------------------------------------------------------------
// Route guidance

struct GuideTest : RouteTest {
    Object* guide = nullptr;
    cb::NavAgent* nav = nullptr;
    AgentPath* path = nullptr;
    cb::LineRenderer* line = nullptr;
    NavigationDebugger* debugger = nullptr;
    Object* bus = nullptr;
    Object* drop = nullptr;

    void SetUp() override {
        guide = &w.create("RouteAgent");
        // The agent must be on the object before AgentPath is added, because AgentPath looks for
        // it on waking to switch it off. Added later, it would stay on.
        nav = &guide->add<cb::NavAgent>();
        path = &guide->add<AgentPath>();
        path->DestinationPointTag = "DropOff";
        Object& drawing = w.create("GuideLine");
        line = &drawing.add<cb::LineRenderer>();
        debugger = &drawing.add<NavigationDebugger>();
        debugger->agenttoDebug = nav;
        bus = &w.create("Bus");
        bus->set_tag("Player");
        drop = &w.create("DropPoint");
        drop->set_tag("DropOff");
        // The drop-off point begins hidden. A test that needs a goal has to show it before
        // Enable_Path, which looks it up by tag only at that moment.
        drop->set_active(false);
    }
};

TEST_F(GuideTest, TheGuideIsOffUntilEnabledAndRegistersTheLatestStarted) {
    EXPECT_FALSE(nav->enabled()) << "switched off as it wakes";
    h.frames(10);
    EXPECT_EQ(AgentPath::instance.get(), path);
    EXPECT_EQ(debugger->linerenderer.get(), line);
    EXPECT_FALSE(line->enabled()) << "no guide line before boarding";
    // Both references stay empty until Enable_Path, and while they are empty on_frame does
    // nothing.
    EXPECT_FALSE(path->Player);
    EXPECT_FALSE(path->agent);

    Object& second = w.create("SecondGuide");
    second.add<cb::NavAgent>();
    auto& later = second.add<AgentPath>();
    // Registration happens in on_start, so the newcomer needs a frame before it replaces the first
    // guide.
    h.frames(1);
    EXPECT_EQ(AgentPath::instance.get(), &later);
}

TEST_F(GuideTest, EnablePathLooksUpTheBusAndTheJustShownDropOffPoint) {
    h.frames(1);
    drop->set_active(true);
    EXPECT_NE(path->operations().find("Enable_Path"), nullptr);
    // Called by name, which goes through the operations table, whereas the road tests call the
    // method directly.
    path->call("Enable_Path");
    EXPECT_TRUE(nav->enabled());
    EXPECT_EQ(path->Player.get(), bus);
    EXPECT_EQ(path->goal.get(), drop);
    EXPECT_EQ(path->agent.get(), nav);
}

TEST_F(GuideTest, WithoutAGuideAgentTheDebuggerLeavesTheLineAlone) {
    debugger->agenttoDebug = nullptr;
    // Two points of the test's own: if the debugger cleared, hid or redrew the line without an
    // agent, the checks below would notice.
    line->set_points({{1, 0, 1}, {2, 0, 2}});
    h.frames(3);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->points.size(), 2u);
}

// With the navigation mesh: two roads meeting at a right angle, the bus at the start of one and
// the drop-off point at the end of the other.
struct GuideOnRoadsTest : GuideTest {
    void SetUp() override {
        // RoadX covers x 0 to 20 and z 0 to 4, RoadZ covers x 16 to 20 and z 2 to 22. They overlap
        // in the corner at x 16 to 20, z 2 to 4, and both have their top at y 0.
        road("RoadX", {10, -0.5f, 2}, {20, 1, 4});
        road("RoadZ", {18, -0.5f, 12}, {4, 1, 20});
        GuideTest::SetUp();
        bus->set_position({2, 0, 2});
        guide->set_position(bus->position());  // the mission puts the guide at the bus
        drop->set_position({18, 0, 20});
    }
    void road(const char* name, Vec3 centre, Vec3 size) {
        Object& o = w.create(name);
        o.set_position(centre);
        o.add<cb::NavSurface>().size = size;
    }
    // Distance on the ground plane, so that a difference in height between the line and the
    // objects does not count.
    static float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // The line holds the path's corners in order. The agent takes its own step after the line is
    // drawn, so the first corner has since moved on by that step.
    void expect_line_is_the_path() {
        const std::vector<Vec3>& corners = nav->path_corners();
        // An assertion, because the lines below take the front of both lists and index them in
        // step.
        ASSERT_EQ(line->points.size(), corners.size());
        // The allowance is what the agent covers in a sixtieth of a second at its speed, plus a
        // centimetre.
        EXPECT_LT(distance(line->points.front(), corners.front()), nav->speed / 60 + 0.01f);
        for (std::size_t i = 1; i < corners.size(); ++i) EXPECT_EQ(line->points[i], corners[i]) << i;
    }
};

TEST_F(GuideOnRoadsTest, TheGuideLineRunsFromTheBusToTheDropOffPointAndFollowsTheBus) {
    h.frames(30);
    EXPECT_FALSE(line->enabled()) << "no line while the guide is off";
    EXPECT_FALSE(nav->has_path());

    drop->set_active(true);
    path->Enable_Path();
    h.frames(1);
    ASSERT_TRUE(nav->has_path());
    ASSERT_TRUE(line->enabled());
    const std::vector<Vec3>& corners = nav->path_corners();
    // The straight way from (2, 2) to (18, 20) leaves the roads, so at least one turning point
    // must lie between the two ends.
    ASSERT_GE(corners.size(), 3u) << "round the corner";
    expect_line_is_the_path();
    EXPECT_LT(flat(line->points.front(), bus->position()), 0.1f);
    EXPECT_LT(flat(line->points.back(), drop->position()), 0.1f);

    // The bus drives on: the agent is dragged along and the line starts where the bus is.
    bus->set_position({12, 0, 2});
    h.frames(1);
    EXPECT_LT(flat(line->points.front(), {12, 0, 2}), 0.1f);
    EXPECT_LT(flat(line->points.back(), drop->position()), 0.1f);
    expect_line_is_the_path();
    // Now the bus is on RoadZ with the same x as the drop-off point, so only the start and the end
    // remain.
    bus->set_position({18, 0, 8});
    h.frames(1);
    EXPECT_EQ(line->points.size(), 2u) << "on the last road the way is straight";
    EXPECT_LT(flat(guide->position(), {18, 0, 8}), 0.1f);
}

TEST_F(GuideOnRoadsTest, WithoutAPathTheLineIsHiddenRatherThanShowingAnOldOne) {
    drop->set_active(true);
    path->Enable_Path();
    h.frames(1);
    ASSERT_TRUE(line->enabled());
    // The goal object itself is moved. on_frame reads its position each frame, so the route is
    // lost, and later found again, without another Enable_Path.
    drop->set_position({200, 0, 200});  // off every road
    h.frames(1);
    EXPECT_FALSE(nav->has_path());
    EXPECT_FALSE(line->enabled());
    drop->set_position({18, 0, 20});
    h.frames(1);
    EXPECT_TRUE(line->enabled());

    // The bus destroyed: the guide stops being dragged and asks nothing more.
    const Vec3 last = guide->position();
    // With Player empty, on_frame returns before it touches the agent, so nothing pins the agent
    // to a place any more.
    w.destroy(*bus);
    h.frames(1);
    EXPECT_FALSE(path->Player);
    h.seconds(1);
    EXPECT_GT(distance(guide->position(), last), 0.0f) << "left to itself the agent walks its last path";
}

}  // namespace
