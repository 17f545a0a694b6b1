/*
 * Drives a world by hand, frame by frame, and compares the journal that Probe components write
 * with the expected order of life-cycle calls. A probe records only from the moment it is given
 * the journal, so one added straight to the world has already had its wake and enable, while one
 * built by a scene shows them. The last tests count physics steps and read the frame time instead,
 * relying on the fixture's 16667 µs frame.
 */
#include "runtime/core/fixture.h"

namespace cb::test {
namespace {

using Lifecycle = CoreFixture;
using ::testing::ElementsAre;

TEST_F(Lifecycle, WakeAndEnableAtOnceThenStartBeforeTheFirstFrameCall) {
    Object& o = world.create("o");
    auto& p = o.add<Probe>();
    p.journal = &j;  // set after add: wake has already run, so only later calls are seen
    EXPECT_TRUE(j.empty());
    frames(1);
    EXPECT_THAT(j, ElementsAre("probe: start", "probe: first frame"));
}

TEST_F(Lifecycle, SceneBuildWakesAfterEveryFieldIsSet) {
    world.register_scene("S", [&](World& w) {
        auto& p = w.create("o").add<Probe>();
        p.journal = &j;
        EXPECT_TRUE(j.empty()) << "nothing may wake while the builder still sets fields";
    });
    world.load_scene("S");
    frames(1);  // switches at the end of this frame
    EXPECT_THAT(j, ElementsAre("probe: wake", "probe: enable"));
    frames(1);
    EXPECT_THAT(j, ElementsAre("probe: wake", "probe: enable", "probe: start", "probe: first frame"));
}

TEST_F(Lifecycle, InactiveObjectGetsNoCallsUntilActivated) {
    world.register_scene("S", [&](World& w) {
        Object& parent = w.create("parent");
        parent.set_active(false);
        auto& p = w.create("child", &parent).add<Probe>();
        p.journal = &j;
    });
    world.load_scene("S");
    frames(3);
    EXPECT_TRUE(j.empty());
    Object* child = nullptr;
    // World::find skips inactive objects, so the child is reached through objects(), which lists
    // inactive ones too.
    for (Object* o : world.objects())
        if (o->name() == "child") child = o;
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->active_in_hierarchy());
    EXPECT_EQ(world.find("child"), nullptr) << "find sees active objects only";
    child->parent()->set_active(true);
    frames(1);
    EXPECT_THAT(j, ElementsAre("probe: wake", "probe: enable", "probe: start", "probe: first frame"));
}

TEST_F(Lifecycle, DisableStopsFrameCallsAndEnableResumesThemWithoutASecondStart) {
    auto& p = world.create("o").add<Probe>();
    p.journal = &j;
    frames(2);
    p.set_enabled(false);
    const int seen = p.frames;
    frames(5);
    EXPECT_EQ(p.frames, seen);
    p.set_enabled(true);
    frames(1);
    EXPECT_EQ(p.frames, seen + 1);
    EXPECT_THAT(j, ElementsAre("probe: start", "probe: first frame", "probe: disable", "probe: enable"));
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    auto& p = world.create("o").add<Probe>();
    p.journal = &j;
    p.set_enabled(false);
    frames(3);
    // Wake and enable ran inside add, before the journal was set, and start is held back while the
    // component is disabled.
    EXPECT_THAT(j, ElementsAre("probe: disable"));
    p.set_enabled(true);
    frames(1);
    EXPECT_THAT(j, ElementsAre("probe: disable", "probe: enable", "probe: start", "probe: first frame"));
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTimeInFixedSteps) {
    auto& p = world.create("o").add<Probe>();
    frames(60);  // one second at 60 frames: fifty 0.02 s steps
    // 60 frames of 16667 µs make 1,000,020 µs, so fifty steps of 20,000 µs leave 20 µs over.
    EXPECT_EQ(p.physics_steps, 50);
    world.set_time_scale(0);
    frames(60);
    EXPECT_EQ(p.physics_steps, 50) << "no physics steps while the game is paused";
    world.set_time_scale(0.5);
    // At half speed these frames add 500,010 µs of game time: 25 more steps on top of the 50.
    frames(60);
    EXPECT_EQ(p.physics_steps, 75);
}

class StepTimeReader : public Component {
    CB_COMPONENT(StepTimeReader)
public:
    float in_step = -1;
    float in_frame = -1;

protected:
    void on_physics_step() override { in_step = world().frame_time(); }
    void on_frame() override { in_frame = world().frame_time(); }
};

TEST_F(Lifecycle, FrameTimeInsideAPhysicsStepIsTheStepLength) {
    auto& r = world.create("o").add<StepTimeReader>();
    world.set_time_scale(2);
    // At scale 2 a frame is 33,334 µs of game time, longer than one step, so both readings are
    // taken from the first frame on.
    frames(3);
    EXPECT_FLOAT_EQ(r.in_step, 0.02f);
    EXPECT_FLOAT_EQ(r.in_frame, 2 * 0.016667f);
}

}  // namespace
}  // namespace cb::test
