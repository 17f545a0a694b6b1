#include <gtest/gtest.h>

#include <cmath>

#include "platform/core.h"
#include "platform/curve.h"
#include "platform/render.h"
#include "support/test_log.h"
#include "world/Gizmose.h"
#include "world/LightBehaviorAuto.h"
#include "world/Rotate_Material.h"
#include "world/RotatorScript.h"

namespace cb::test {
namespace {

struct Scenery : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};

    void frames(int n, std::int64_t us) {
        for (int i = 0; i < n; ++i) world.step_frame(us);
    }
};

// A light whose curve tells back the normalised time it is sampled at (value = time), so that the
// intensity shows where the curve was read: intensity = time / GraphScaleY.
struct CycleLight : Scenery {
    Light* light = nullptr;
    LightBehaviorAuto* behaviour = nullptr;

    void make(float cycle_seconds) {
        Object& o = world.create("StreetLight");
        o.set_active(false);
        light = &o.add<Light>();
        behaviour = &o.add<LightBehaviorAuto>();
        behaviour->LightCurve = Curve::linear(0, 0, 2, 2);  // the identity over the range used
        behaviour->GraphScaleX = cycle_seconds;
        behaviour->GraphScaleY = 0.5f;  // intensity = 2 x the sampled time
        o.set_active(true);
    }
    [[nodiscard]] float sampled_at() const { return light->intensity * 0.5f; }
};

TEST_F(CycleLight, TheCurveIsSampledAtTheFractionOfTheCycle) {
    make(2);
    EXPECT_EQ(behaviour->lightSource.get(), nullptr);  // looked up when it starts
    frames(10, 100000);                                // 1 s into the cycle
    EXPECT_EQ(behaviour->lightSource.get(), light);
    EXPECT_NEAR(sampled_at(), 0.5f, 1e-4);
}

TEST_F(CycleLight, TheFrameThatRunsPastTheCycleSamplesJustAboveOneAndTheNextStartsOver) {
    make(2);
    frames(20, 100000);  // exactly 2 s: not yet past the cycle
    EXPECT_NEAR(sampled_at(), 1.0f, 1e-4);
    frames(1, 100000);  // 2.1 s: the first frame past it
    EXPECT_NEAR(sampled_at(), 1.05f, 1e-4);
    EXPECT_NEAR(behaviour->startTime, 2.1f, 1e-4);
    frames(1, 100000);
    EXPECT_NEAR(sampled_at(), 0.05f, 1e-4);
}

TEST_F(CycleLight, ReEnablingRestartsTheCycleAndAPauseFreezesIt) {
    make(2);
    frames(15, 100000);
    behaviour->object().set_active(false);
    frames(3, 100000);
    behaviour->object().set_active(true);
    frames(2, 100000);
    EXPECT_NEAR(sampled_at(), 0.1f, 1e-4);
    world.set_time_scale(0);
    frames(30, 100000);
    EXPECT_NEAR(sampled_at(), 0.1f, 1e-4);
}

TEST_F(Scenery, TheTextureScrollsOneLengthInTwoSecondsAndComesBackNearZero) {
    Object& road = world.create("Water");
    auto& renderer = road.add<MeshRenderer>();
    auto& scroll = road.add<Rotate_Material>();
    EXPECT_FLOAT_EQ(scroll.speed, 0.5f);
    scroll.offset.x = 0.25f;
    frames(30, 33333);
    EXPECT_NEAR(scroll.offset.y, 0.5f, 1e-3);
    EXPECT_NEAR(renderer.material.texture_offset.y, -0.5f, 1e-3);
    EXPECT_FLOAT_EQ(renderer.material.texture_offset.x, -0.25f);
    frames(30, 33333);  // 60 frames of 1/30 s
    const float y = scroll.offset.y;
    EXPECT_TRUE(y < 1e-3f || y > 1 - 1e-3f) << y;  // a whole length scrolled: back near 0
    EXPECT_GE(y, 0.0f);
    EXPECT_LT(y, 1.0f);
}

TEST_F(Scenery, ANegativeScrollSpeedStaysBetweenMinusOneAndZero) {
    Object& o = world.create("Belt");
    o.add<MeshRenderer>();
    auto& scroll = o.add<Rotate_Material>();
    scroll.speed = -0.7f;
    for (int i = 0; i < 200; ++i) {
        frames(1, 33333);
        ASSERT_LE(scroll.offset.y, 0.0f);
        ASSERT_GT(scroll.offset.y, -1.0f);
    }
    EXPECT_GE(o.get<MeshRenderer>()->material.texture_offset.y, 0.0f);
}

TEST_F(Scenery, ASpinnerTurnsAboutItsOwnUpAxisInGameTime) {
    Object& sign = world.create("Sign");
    sign.set_local_rotation(Quat::euler(90, 0, 0));  // lying on its back: its own up is world forward
    auto& spin = sign.add<RotatorScript>();
    spin.Speed = 45;
    frames(20, 100000);  // 2 s: a quarter turn
    const Quat expected = Quat::euler(90, 0, 0) * Quat::euler(0, 90, 0);
    EXPECT_LT(angle_between(sign.local_rotation(), expected), 0.2f);
    // Its own up (world forward, as it lies) stays; its face turned from the ground to the side.
    EXPECT_NEAR(sign.up().z, 1, 1e-4);
    EXPECT_NEAR(std::abs(sign.forward().x), 1, 1e-4);
    const Quat paused_at = sign.local_rotation();
    world.set_time_scale(0);
    frames(20, 100000);
    EXPECT_EQ(sign.local_rotation(), paused_at);
}

TEST_F(Scenery, TheEditorMarkerIsARedSphereAtTheObject) {
    Object& o = world.create("SpawnPoint");
    o.set_position({3, 1, -2});
    const Gizmose::Marker m = o.add<Gizmose>().selected_marker();
    EXPECT_EQ(m.center, (Vec3{3, 1, -2}));
    EXPECT_EQ(m.radius, 1);
    EXPECT_EQ(m.color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(m.solid);
}

}  // namespace
}  // namespace cb::test
