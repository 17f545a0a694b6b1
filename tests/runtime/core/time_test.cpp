#include "runtime/core/fixture.h"

namespace cb::test {
namespace {

using Time = CoreFixture;

class Clocked : public Component {
    CB_COMPONENT(Clocked)
public:
    int ticks = 0;
    int game_ticks = 0;
    int calls = 0;
    int after_stop = 0;
    RoutineHandle handle;

    void Tick() { calls++; }
    [[nodiscard]] const OperationTable& operations() const override {
        static const OperationTable table{op("Tick", &Clocked::Tick)};
        return table;
    }
    Routine RealClock() {
        co_await wait_real_seconds(1);
        for (;;) {
            ticks++;
            co_await wait_real_seconds(1);
        }
    }
    Routine GameClock() {
        for (;;) {
            co_await wait_seconds(1);
            game_ticks++;
        }
    }
    Routine StopsItself() {
        co_await next_frame();
        stop_routine(handle);
        after_stop++;  // runs on to the next wait
        co_await next_frame();
        after_stop++;  // never reached
    }
};

TEST_F(Time, DelayedCallWaitsInGameTimeAndNotWhilePaused) {
    auto& c = world.create("o").add<Clocked>();
    ASSERT_TRUE(c.call_later("Tick", 2.0));
    world.set_time_scale(0);
    seconds(10);
    EXPECT_EQ(c.calls, 0);
    world.set_time_scale(1);
    frames(119);
    EXPECT_EQ(c.calls, 0);
    frames(1);  // 120 frames of 16667 us reach 2 s
    EXPECT_EQ(c.calls, 1);
}

TEST_F(Time, RealTimeRoutineRunsWhilePausedAndDoesNotDrift) {
    auto& c = world.create("o").add<Clocked>();
    c.start_routine(c.RealClock());
    world.set_time_scale(0);
    frames(59);
    EXPECT_EQ(c.ticks, 0);
    frames(1);
    EXPECT_EQ(c.ticks, 1);
    frames(60 * 99);
    EXPECT_EQ(c.ticks, 100) << "integer clocks: a second of frames is a second, every time";
}

TEST_F(Time, GameTimeRoutinePausesWithTheTimeScale) {
    auto& c = world.create("o").add<Clocked>();
    c.start_routine(c.GameClock());
    seconds(1);
    EXPECT_EQ(c.game_ticks, 1);
    world.set_time_scale(0);
    seconds(5);
    EXPECT_EQ(c.game_ticks, 1);
    world.set_time_scale(2);
    seconds(1);
    EXPECT_EQ(c.game_ticks, 3);
}

TEST_F(Time, RoutineStoppedThroughItsHandle) {
    auto& c = world.create("o").add<Clocked>();
    RoutineHandle h = c.start_routine(c.RealClock());
    seconds(2);
    c.stop_routine(h);
    seconds(3);
    EXPECT_EQ(c.ticks, 2);
}

TEST_F(Time, RoutineStoppingItselfRunsOnToItsNextWait) {
    auto& c = world.create("o").add<Clocked>();
    c.handle = c.start_routine(c.StopsItself());
    frames(5);
    EXPECT_EQ(c.after_stop, 1);
}

TEST_F(Time, RoutinesEndWithDeactivationAndDestruction) {
    Object& a = world.create("a");
    auto& ca = a.add<Clocked>();
    ca.start_routine(ca.RealClock());
    Object& b = world.create("b");
    auto& cb_ = b.add<Clocked>();
    cb_.start_routine(cb_.RealClock());
    a.set_active(false);
    world.destroy(b);
    seconds(3);
    EXPECT_EQ(ca.ticks, 0);
    a.set_active(true);
    seconds(2);
    EXPECT_EQ(ca.ticks, 0) << "a stopped routine does not come back with its object";
    EXPECT_FALSE(ca.start_routine(ca.RealClock()).id == 0);
}

TEST_F(Time, RoutineOnAnInactiveObjectDoesNotStart) {
    Object& o = world.create("o");
    auto& c = o.add<Clocked>();
    o.set_active(false);
    EXPECT_FALSE(c.start_routine(c.RealClock()));
    EXPECT_EQ(log.count(LogLevel::error), 1);
}

TEST_F(Time, DelayedCallOfAnUnknownOperationIsOneErrorLine) {
    auto& c = world.create("Clock").add<Clocked>();
    EXPECT_FALSE(c.call_later("Tock", 1));
    seconds(2);
    EXPECT_EQ(c.calls, 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::error);
    EXPECT_NE(log.lines[0].text.find("\"Tock\""), std::string::npos);
}

TEST_F(Time, DelayedCallRunsOnAnInactiveObjectButNotAfterDestruction) {
    Object& a = world.create("a");
    auto& ca = a.add<Clocked>();
    ca.call_later("Tick", 1);
    a.set_active(false);
    Object& b = world.create("b");
    auto& cb_ = b.add<Clocked>();
    cb_.call_later("Tick", 1);
    Ref<Clocked> gone(cb_);
    world.destroy(b);
    seconds(2);
    EXPECT_EQ(ca.calls, 1);
    EXPECT_TRUE(gone.empty());
}

TEST_F(Time, ClocksAdvanceInMicrosecondsWithTheScale) {
    world.set_time_scale(0.5);
    frames(60);
    EXPECT_EQ(world.real_clock_us(), 60 * kFrameUs);
    EXPECT_EQ(world.game_clock_us(), 60 * 8334);  // 16667 * 0.5 rounds to 8334
    EXPECT_EQ(world.frame_count(), 60u);
}

}  // namespace
}  // namespace cb::test
