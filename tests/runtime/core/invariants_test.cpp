// The runtime's own invariants stop the program at the line that breaks them (CB_ASSERT), in
// every build but Release: a frame run from inside a frame, an empty handle dereferenced, and a
// routine stopped by a component that did not start it.
#include "platform/assert.h"

#if CB_ASSERTS

#include "fixture.h"

namespace cb::test {
namespace {

// Runs a frame of its own world from inside that world's frame.
class Reenters : public Component {
    CB_COMPONENT(Reenters)
protected:
    void on_frame() override { world().step_frame(kFrameUs); }
};

class Waits : public Component {
    CB_COMPONENT(Waits)
public:
    RoutineHandle handle;
    void begin() { handle = start_routine(forever()); }

private:
    Routine forever() {
        for (;;) co_await next_frame();
    }
};

class Stops : public Component {
    CB_COMPONENT(Stops)
};

struct InvariantDeathTest : CoreFixture {
    InvariantDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InvariantDeathTest, AFrameRunFromInsideAFrameStops) {
    world.create("o").add<Reenters>();
    EXPECT_DEATH(frames(1), "step_frame is called from inside a frame");
}

TEST_F(InvariantDeathTest, AnEmptyHandleDereferencedStops) {
    Object& o = world.create("gone");
    const Ref<Object> handle = &o;
    world.destroy(o);
    frames(1);
    ASSERT_TRUE(handle.empty());
    EXPECT_DEATH(static_cast<void>(handle->name()), "an empty handle is dereferenced");
}

TEST_F(InvariantDeathTest, StoppingAnotherComponentsRoutineStops) {
    auto& owner = world.create("owner").add<Waits>();
    auto& other = world.create("other").add<Stops>();
    owner.begin();
    frames(1);
    EXPECT_DEATH(other.stop_routine(owner.handle), "stopped by a component that did not start it");
    owner.stop_routine(owner.handle);  // its starter may
    frames(1);
}

}  // namespace
}  // namespace cb::test

#endif
