// Particles: born at their emitter's rate and burst, gone after their lifetime or with their
// emitter, the same in two runs of the same frames, still while the game is paused, and drawn as
// glowing or covering sprites.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "runtime/render/particles.h"

namespace cb::test {
namespace {

constexpr std::int64_t kFrame = 16667;  // microseconds

struct Emitting {
    TestLog log;
    World world{Services{.log = &log}};
    ParticleEmitter* emitter = nullptr;
    render::ParticleSystem particles;

    Emitting() {
        Object& o = world.create("Flame");
        emitter = &o.add<ParticleEmitter>();
        emitter->rate = 30;
        emitter->lifetime = 0.5f;
        emitter->speed = 2;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.step_frame(kFrame);
            particles.update(world);
        }
    }
};

TEST(Particles, TheRateFillsTheLifetimeAndTheBurstComesOnceEachTimeItComesOn) {
    Emitting e;
    e.emitter->burst = 10;
    e.run(1);
    EXPECT_EQ(e.particles.live(), 10u) << "the burst at once, no time has passed";
    e.run(60);  // a second: the burst is spent, the rate keeps 30/s * 0.5 s alive
    EXPECT_NEAR(static_cast<double>(e.particles.live()), 15, 1.5);
    EXPECT_EQ(e.particles.glowing().size(), 0u);
    e.emitter->set_enabled(false);
    e.run(1);
    EXPECT_EQ(e.particles.live(), 0u) << "an emitter turned off takes its particles";
    e.emitter->set_enabled(true);
    e.emitter->rate = 0;
    e.run(1);
    EXPECT_EQ(e.particles.live(), 10u) << "the burst again when it comes back on";
}

TEST(Particles, TwoRunsOfTheSameFramesDrawTheSameAndAPausedGameHoldsThemStill) {
    Emitting a, b;
    a.emitter->spread = b.emitter->spread = 0.8f;
    a.run(40);
    b.run(40);
    ASSERT_EQ(a.particles.covering().size(), b.particles.covering().size());
    for (std::size_t i = 0; i < a.particles.covering().size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.particles.covering()[i].position[k], b.particles.covering()[i].position[k]);
    const std::vector<render::ParticleSprite> before = a.particles.covering();
    a.world.set_time_scale(0);
    a.run(10);
    ASSERT_EQ(a.particles.covering().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(a.particles.covering()[i].position[0], before[i].position[0]);
}

TEST(Particles, OneEmitterKeepsAtMostItsShare) {
    Emitting e;
    e.emitter->rate = 100000;
    e.emitter->lifetime = 10;
    e.run(5);
    EXPECT_EQ(e.particles.live(), render::ParticleSystem::kMaxPerEmitter);
}

// Seen from in front, a few glowing sprites brighten the dark ground behind it and a covering one of
// white smoke lightens it too, while the ground beside them stays as it was.
TEST_F(RenderFixture, GlowingAndCoveringParticlesShowWhereTheyAre) {
    add_camera(world, "Eye", {0, 1, -8}, {0, 1, 0});
    add_mesh(world, "Wall", MeshShape::box, {0, 1, 4}, {30, 10, 1}, {0.1f, 0.1f, 0.12f, 1});
    for (const bool glow : {true, false}) {
        Object& o = world.create(glow ? "Glow" : "Smoke");
        o.set_position({glow ? -2.0f : 2.0f, 1, 0});
        o.set_rotation(Quat::look_rotation({0, 1, 0}));
        ParticleEmitter& e = o.add<ParticleEmitter>();
        e.burst = 3;
        e.rate = 0;
        e.speed = 0.2f;
        e.spread = 0.2f;
        e.start_size = e.end_size = 0.8f;
        e.start_color = e.end_color = glow ? Color{1, 0.6f, 0.2f, 1} : Color{1, 1, 1, 0.9f};
        e.glow = glow;
    }
    frame();
    const render::Pixels p = frame();
    const float beside = pixel(p, {640, 600}).r;
    // 8 m away with a 60 degree view: 78 pixels a metre.
    const Color glowing = pixel(p, {640 - 2 * 78, 360 - 20}), covering = pixel(p, {640 + 2 * 78, 360 - 20});
    EXPECT_GT(glowing.r, beside + 0.3f);
    EXPECT_GT(glowing.r, glowing.b + 0.2f) << "the flame's colour";
    EXPECT_GT(covering.b, beside + 0.3f);
    EXPECT_EQ(last_report.scene.particles, 6);
}

}  // namespace
}  // namespace cb::test
