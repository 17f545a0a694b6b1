/*
 * Runs the tween service in a small world, one fixed step at a time, and compares the targets with
 * what their ease should give. A test asks the service for a tween on a rect, an object's scale or
 * a colour, steps the world and reads the target back; nothing changes until a step is made. At 20
 * ms a step, a tween of one second takes 50 frames and frames(25) stands at its middle. The other
 * tests cover how a tween ends: by completing, by stop_all() or by losing its target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "runtime/tween/tween_system.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

constexpr std::int64_t kFrameUs = 20000;  // 50 frames a second: round numbers of seconds

struct TweenFixture : ::testing::Test {
    // The order of these three matters: world keeps the address of log, and service is a reference
    // obtained from world.
    TestLog log;
    World world{Services{.log = &log}};
    Tweens& service = runtime::install_tweens(world);

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step_frame(kFrameUs);
    }
    Object& element(const std::string& name = "element") { return world.create(name); }
};

TEST_F(TweenFixture, InstallingTwiceAndTheAccessorGiveTheOneService) {
    EXPECT_EQ(&runtime::install_tweens(world), &service);
    EXPECT_EQ(&tweens(world), &service);
    World other{Services{.log = &log}};
    // The second world never had the service installed, so the accessor has to create one of its
    // own for it.
    EXPECT_NE(&tweens(other), &service);  // installed on first use
}

TEST_F(TweenFixture, AnchoredPositionMovesLinearlyFromWhereItIsAndCompletesOnce) {
    auto& rect = element().add<LayoutRect>();
    rect.anchored_position = {10, 20};
    int completions = 0;
    // The options in braces are the ease, whether the tween runs on real time, and the callback on
    // completion.
    const TweenHandle h =
        service.anchored_position(rect, {110, -80}, 1.0f, {Ease::linear, false, [&] { ++completions; }});
    EXPECT_TRUE(service.running(h));
    EXPECT_EQ(rect.anchored_position, (Vec2{10, 20}));  // nothing moves before the next frame
    frames(25);
    // Halfway: 10 + 0.5 * 100 = 60 for x and 20 - 0.5 * 100 = -30 for y.
    EXPECT_NEAR(rect.anchored_position.x, 60, 1e-3);
    EXPECT_NEAR(rect.anchored_position.y, -30, 1e-3);
    EXPECT_EQ(completions, 0);
    frames(25);
    // Compared without tolerance: the last step has to land on the requested value itself, with no
    // rounding left over from adding up 50 steps.
    EXPECT_EQ(rect.anchored_position, (Vec2{110, -80}));  // exactly the end, not snapped
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(service.running(h));
    frames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(service.running_count(), 0u);
}

TEST_F(TweenFixture, UniformScaleAndTheThreeColoursFollowTheirEase) {
    Object& o = element();
    o.set_local_scale({2, 5, 7});  // starts from the x scale
    auto& image = o.add<Image>();
    auto& text = o.add<Text>();
    auto& raw = o.add<RawImage>();
    image.color = text.color = raw.color = Color{1, 1, 1, 0};
    service.uniform_scale(o, 4, 1.0f, {Ease::in_quad});
    service.color(image, Color{0, 0, 0, 1}, 1.0f, {Ease::linear});
    service.color(text, Color{0, 1, 0, 1}, 1.0f, {Ease::out_quad});
    service.color(raw, Color{1, 0, 1, 1}, 1.0f, {Ease::linear});
    frames(25);  // half way
    // In-quad at 0.5 is 0.25, so the scale has covered a quarter of the way from 2 to 4 and stands
    // at 2.5.
    EXPECT_NEAR(o.local_scale().x, 2 + 2 * 0.25f, 1e-4);
    // The 5 and 7 set on y and z are gone: one number drives all three axes from the first step.
    EXPECT_EQ(o.local_scale().x, o.local_scale().y);
    EXPECT_EQ(o.local_scale().x, o.local_scale().z);
    EXPECT_NEAR(image.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(text.color.a, 0.75f, 1e-4);
    // Out-quad at 0.5 is 0.75. Red runs from 1 to 0, so 0.25 of it is left.
    EXPECT_NEAR(text.color.r, 0.25f, 1e-4);
    EXPECT_NEAR(raw.color.g, 0.5f, 1e-4);
    frames(25);
    EXPECT_EQ(o.local_scale(), (Vec3{4, 4, 4}));
    EXPECT_EQ(image.color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(text.color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(raw.color, (Color{1, 0, 1, 1}));
}

TEST_F(TweenFixture, TheDefaultEaseIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::out_quad);
    Object& o = element();
    o.set_local_scale({0, 0, 0});
    service.uniform_scale(o, 1, 1.0f);
    frames(25);
    EXPECT_NEAR(o.local_scale().x, 0.75f, 1e-4);
}

TEST_F(TweenFixture, GameTimeTweensStandStillWhileThePauseHoldsAndRealTimeOnesRunOn) {
    Object& game = element("game");
    Object& real = element("real");
    game.set_local_scale({0, 0, 0});
    real.set_local_scale({0, 0, 0});
    service.uniform_scale(game, 1, 1.0f, {Ease::linear, false});
    service.uniform_scale(real, 1, 1.0f, {Ease::linear, true});
    // Set before the first step, so the game-time tween gets no time at all during the next 25
    // frames.
    world.set_time_scale(0);
    frames(25);
    EXPECT_EQ(game.local_scale().x, 0);
    EXPECT_NEAR(real.local_scale().x, 0.5f, 1e-4);
    world.set_time_scale(2);  // game time runs twice as fast
    frames(10);
    // Ten frames are 0.2 s of real time. At scale 2 the game tween gains 0.4 from 0, while the
    // real-time one goes from 0.5 to 0.7.
    EXPECT_NEAR(game.local_scale().x, 0.4f, 1e-4);
    EXPECT_NEAR(real.local_scale().x, 0.7f, 1e-4);
}

TEST_F(TweenFixture, StoppingAllLeavesEveryTargetWhereItIsWithoutCallbacks) {
    Object& a = element("a");
    auto& rect = element("b").add<LayoutRect>();
    a.set_local_scale({0, 0, 0});
    int completions = 0;
    service.uniform_scale(a, 1, 1.0f, {Ease::linear, true, [&] { ++completions; }});
    service.anchored_position(rect, {100, 0}, 1.0f, {Ease::linear, false, [&] { ++completions; }});
    frames(10);
    const float scale = a.local_scale().x;
    const Vec2 position = rect.anchored_position;
    EXPECT_NEAR(scale, 0.2f, 1e-4);
    service.stop_all();
    EXPECT_EQ(service.running_count(), 0u);
    // 1.2 s, longer than either tween had left, so one that survived the stop would have moved its
    // target and called back.
    frames(60);
    EXPECT_EQ(a.local_scale().x, scale);
    EXPECT_EQ(rect.anchored_position, position);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenFixture, StopAllAlsoDropsTweensAskedForThisFrame) {
    Object& o = element();
    o.set_local_scale({0, 0, 0});
    // No frame has run yet, so the tween is still waiting to start; stop_all() must reach those as
    // well.
    const TweenHandle h = service.uniform_scale(o, 1, 0.1f);
    service.stop_all();
    EXPECT_FALSE(service.running(h));
    // Twice the length of the tween, enough for it to show if it had not been dropped.
    frames(10);
    EXPECT_EQ(o.local_scale().x, 0);
}

TEST_F(TweenFixture, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    Object& o = element();
    auto& image = o.add<Image>();
    int completions = 0;
    const TweenHandle scale = service.uniform_scale(o, 3, 0.2f, {Ease::linear, false, [&] { ++completions; }});
    const TweenHandle colour =
        service.color(image, Color{0, 0, 0, 0}, 0.2f, {Ease::linear, false, [&] { ++completions; }});
    // 0.04 s of 0.2 s, so both tweens are under way when their target goes.
    frames(2);
    // One destroy takes away both kinds of target: the object being scaled and the Image component
    // on it.
    world.destroy(o);
    frames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(service.running(scale));
    EXPECT_FALSE(service.running(colour));
    // Losing a target is a normal end, so not even a warning is expected.
    EXPECT_EQ(log.lines.size(), 0u);
}

TEST_F(TweenFixture, ACallbackCanChainTheNextTweenWhichStartsWithTheNextFrame) {
    Object& o = element();
    o.set_local_scale({1, 1, 1});
    std::vector<std::uint64_t> at;  // frame of each completion
    service.uniform_scale(
        o, 2, 0.1f,
        {Ease::linear, false, [&] {
             // This runs while the service is stepping its tweens, so a new tween is asked for in
             // the middle of an update. It must not take a step in that same frame.
             at.push_back(world.frame_count());
             service.uniform_scale(o, 1, 0.1f, {Ease::linear, false, [&] { at.push_back(world.frame_count()); }});
         }});
    frames(5);
    ASSERT_EQ(at.size(), 1u);
    // Exactly 2: had the chained tween already stepped in this frame, the scale would have started
    // back towards 1.
    EXPECT_EQ(o.local_scale().x, 2);
    frames(5);
    ASSERT_EQ(at.size(), 2u);
    // 0.1 s is five frames, all of them counted after the first completion. A start in the same
    // frame would make this 4.
    EXPECT_EQ(at[1] - at[0], 5u);
    EXPECT_EQ(o.local_scale().x, 1);
}

TEST_F(TweenFixture, ACallbackThatStopsAllEndsTheOthersOfTheSameFrame) {
    Object& a = element("a");
    Object& b = element("b");
    a.set_local_scale({0, 0, 0});
    b.set_local_scale({0, 0, 0});
    int b_completions = 0;
    // This tween is asked for first and so steps first. In frame 5 its callback stops everything
    // before b takes its last step, which leaves b at 4 of 5 steps, or 0.8.
    service.uniform_scale(a, 1, 0.1f, {Ease::linear, false, [&] { service.stop_all(); }});
    service.uniform_scale(b, 1, 0.1f, {Ease::linear, false, [&] { ++b_completions; }});
    frames(10);
    EXPECT_EQ(a.local_scale().x, 1);
    EXPECT_NEAR(b.local_scale().x, 0.8f, 1e-4);  // stopped one step before its end
    EXPECT_EQ(b_completions, 0);
    EXPECT_EQ(service.running_count(), 0u);
}

TEST_F(TweenFixture, AZeroLengthTweenCompletesInTheNextFrame) {
    auto& rect = element().add<LayoutRect>();
    bool done = false;
    service.anchored_position(rect, {5, 5}, 0.0f, {Ease::linear, false, [&] { done = true; }});
    // Even with no length, the callback does not run inside the call that asks for the tween.
    EXPECT_FALSE(done);
    frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(rect.anchored_position, (Vec2{5, 5}));
}

}  // namespace
}  // namespace cb::test
