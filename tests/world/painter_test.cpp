/*
 * Checks that Example_Runtime prepares its MeshPainter and, while P is held, paints strokes at a
 * fixed pace. The fixture sets up a world with a flat ground at height 0, two inactive template
 * objects and a camera looking down. Each test then steps frames by hand and either counts the
 * copies through painted() or counts the ray casts the ground has received. example() has to be
 * followed by at least one frame before the start-up results can be read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core.h"
#include "platform/painter.h"
#include "platform/render.h"
#include "runtime/core/host_input.h"
#include "runtime/painter/test_ground.h"
#include "support/test_log.h"
#include "support/testing/physics.h"
#include "world/Example_Runtime.h"

namespace cb::test {
namespace {

// With 20 ms frames the 0.2 s stroke delay is exactly 10 frames, so the tests can expect whole
// frame counts.
constexpr std::int64_t kFrameUs = 20000;  // 50 frames a second

struct PaintingExample : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};
    TestGround ground{{0, 0, 0}, {0, 1, 0}, 200};
    // Declared after world and ground because members are built in declaration order and this one
    // refers to both.
    UsePhysics on_ground{world, ground};
    Object& cube = world.create("Cube");
    Object& crate = world.create("Crate");

    PaintingExample() {
        // The templates share their names with the painted copies, so painted() tells them apart
        // by address.
        cube.set_active(false);
        crate.set_active(false);
        // The main camera looks straight down on the ground from 20 m.
        Object& eye = world.create("Camera");
        eye.set_position({0, 20, 0});
        eye.set_euler_angles({90, 0, 0});
        eye.add<Camera>();
        HostInput(world).set_pointer({640, 360}, false);
    }

    Example_Runtime& example(bool filled = true) {
        Object& o = world.create("Painter");
        // The object stays inactive until exampleCubes is filled, so that on_start finds the
        // entries. With filled false, the two empty entries the component is built with remain.
        o.set_active(false);
        auto& e = o.add<Example_Runtime>();
        if (filled) e.exampleCubes = {Ref<Object>(&cube), Ref<Object>(&crate)};
        o.set_active(true);
        return e;
    }
    int painted() const {
        int n = 0;
        for (Object* o : world.objects())
            if ((o->name() == "Cube" || o->name() == "Crate") && o != &cube && o != &crate) ++n;
        return n;
    }
    void hold_p(bool held) {
        if (held)
            HostInput(world).press(Key::p);
        else
            HostInput(world).release(Key::p);
    }
};

TEST_F(PaintingExample, TwoEmptyEntriesGiveTwoErrorLinesAtStart) {
    Example_Runtime& e = example(false);
    EXPECT_EQ(e.exampleCubes.size(), 2u);
    world.step_frame(kFrameUs);
    EXPECT_EQ(log.count(LogLevel::error), 2);
    // A second frame shows that the empty entries are reported once at start, not again on each
    // frame: the total stays 2.
    world.step_frame(kFrameUs);
    EXPECT_EQ(log.count(LogLevel::error), 2);
}

TEST_F(PaintingExample, StartingSetsUpThePainter) {
    Example_Runtime& e = example();
    world.step_frame(kFrameUs);
    MeshPainter* p = e.mb.get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, e.object().get<MeshPainter>());
    EXPECT_FLOAT_EQ(p->brush_radius(), 10);
    EXPECT_EQ(p->amount(), 7);
    EXPECT_FLOAT_EQ(p->stroke_delay(), 0.2f);
    EXPECT_FLOAT_EQ(p->random_scale().min_width, 0.4f);
    EXPECT_FLOAT_EQ(p->random_scale().max_height, 1.5f);
    EXPECT_FLOAT_EQ(p->random_rotation(), 100);
    EXPECT_FLOAT_EQ(p->mesh_offset(), 1.5f);
    EXPECT_FLOAT_EQ(p->scattering(), 75);
    EXPECT_EQ(log.count(LogLevel::error), 0);
}

TEST_F(PaintingExample, AnExistingPainterIsUsedRatherThanASecond) {
    Object& o = world.create("Painter");
    o.set_active(false);
    auto& own = o.add<MeshPainter>();
    auto& e = o.add<Example_Runtime>();
    o.set_active(true);
    world.step_frame(kFrameUs);
    EXPECT_EQ(e.mb.get(), &own);
    EXPECT_EQ(o.get_all<MeshPainter>().size(), 1u);
}

TEST_F(PaintingExample, HoldingPPaintsOneStrokePerDelayPlusAFrame) {
    Example_Runtime& e = example();
    world.step_frame(kFrameUs);
    EXPECT_EQ(painted(), 0);
    hold_p(true);
    std::vector<int> stroke_frames;
    int before = 0;
    for (int frame = 0; frame < 60; ++frame) {
        world.step_frame(kFrameUs);
        const int now = painted();
        if (now != before) {
            EXPECT_EQ(now - before, 7) << frame;  // one stroke at a time, never two in a frame
            stroke_frames.push_back(frame);
        }
        before = now;
    }
    // Strokes 11 frames apart give five or six in 60 frames, so fewer than 5 means that strokes
    // were lost.
    ASSERT_GE(stroke_frames.size(), 5u);
    for (std::size_t i = 1; i < stroke_frames.size(); ++i)
        EXPECT_EQ(stroke_frames[i] - stroke_frames[i - 1], 11);  // 0.2 s is 10 frames, then one more
    // The last stroke's ray and hit are kept: straight down through the screen's centre.
    EXPECT_NEAR(e.paintRay.direction.y, -1, 1e-4);
    EXPECT_NEAR(e.hit.point.x, 0, 1e-3);
    EXPECT_NEAR(e.hit.point.z, 0, 1e-3);
    for (Object* o : world.objects()) {
        if (o->name() == "Cube" && o != &cube) {
            // The ground lies at y 0 and the mesh offset is 1.5, so a copy sits at y 1.5.
            EXPECT_NEAR(o->position().y, 1.5f, 1e-3);
        }
    }

    hold_p(false);
    world.step_frame(kFrameUs);
    const int settled = painted();
    // 30 frames outlast any 11-frame wait still running at the release, so a late stroke would
    // show up here.
    for (int i = 0; i < 30; ++i) world.step_frame(kFrameUs);
    EXPECT_EQ(painted(), settled);
}

TEST_F(PaintingExample, OverEmptySkyNothingAppearsButStrokesAreStillTried) {
    // A patch this small, 5000 m to the side, is out of reach of the downward ray, yet it still
    // counts each cast.
    TestGround far_away{{5000, 0, 0}, {0, 1, 0}, 1};
    const UsePhysics over_sky(world, far_away);
    example();
    world.step_frame(kFrameUs);
    hold_p(true);
    std::vector<int> tries;
    int casts = 0;
    for (int frame = 0; frame < 50; ++frame) {
        world.step_frame(kFrameUs);
        // Nothing is painted here, so a rise in the cast count is the only sign of a try. The
        // spacing stays 11 frames because the routine waits its delay after a miss as well.
        if (far_away.casts != casts) tries.push_back(frame);
        casts = far_away.casts;
    }
    EXPECT_EQ(painted(), 0);
    ASSERT_GE(tries.size(), 4u);
    for (std::size_t i = 1; i < tries.size(); ++i) EXPECT_EQ(tries[i] - tries[i - 1], 11);
}

TEST_F(PaintingExample, WithoutPNothingIsTried) {
    example();
    for (int i = 0; i < 30; ++i) world.step_frame(kFrameUs);
    EXPECT_EQ(ground.casts, 0);
    EXPECT_EQ(painted(), 0);
}

}  // namespace
}  // namespace cb::test
