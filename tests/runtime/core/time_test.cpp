/*
 * Pins down the world's real and game clocks and what waits on them: routines, and delayed calls
 * by operation name. The tests step the world in frames of 16667 us, so a wait of one second ends
 * on the 60th frame at normal scale. Game time follows the time scale and stands still at zero,
 * while real time runs on. Clocked and Spawning count how often their routines and operations ran,
 * and the tests compare these counts around pausing, stopping, deactivation and destruction.
 */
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
        // Publishes Tick under the name that call_later is given. Being static, the table is built
        // once and shared by all instances.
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
        // start_routine runs the body up to its first wait before it returns, so without this wait
        // handle would not be filled in yet when it is used below.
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
    // The ten seconds at scale 0 add nothing to game time, so the full 2 s still lie ahead; 119
    // frames make 1983373 us, just short of it.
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
    // 60 + 5940 = 6000 frames make 100002000 us, enough for 100 ticks and far from 101.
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
    // At scale 2 a second of frames adds about two seconds of game time, so two more waits end and
    // the count goes from 1 to 3.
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
    // Comes before the first real second is over, so the routine of ca may not tick even once.
    a.set_active(false);
    world.destroy(b);
    seconds(3);
    EXPECT_EQ(ca.ticks, 0);
    a.set_active(true);
    seconds(2);
    EXPECT_EQ(ca.ticks, 0) << "a stopped routine does not come back with its object";
    // The component itself is not spent: with its object active again it can start a new routine,
    // as the nonzero id shows.
    EXPECT_FALSE(ca.start_routine(ca.RealClock()).id == 0);
}

// A routine that starts two more of its component's routines before its own first wait.
class Spawning : public Component {
    CB_COMPONENT(Spawning)
public:
    int ticks = 0;
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await next_frame();
        }
    }
    Routine Parent() {
        // Each call runs Tick to its first wait at once, so ticks is already 2 when Parent itself
        // waits.
        start_routine(Tick());
        start_routine(Tick());
        co_await next_frame();
        ++ticks;
    }
};

TEST_F(Time, EndingOneComponentAmongManyEndsExactlyItsRoutines) {
    std::vector<Object*> objects;
    std::vector<Spawning*> owners;
    std::vector<RoutineHandle> parents;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(&world.create("o" + std::to_string(i)));
        owners.push_back(&objects.back()->add<Spawning>());
        parents.push_back(owners.back()->start_routine(owners.back()->Parent()));
    }
    for (Spawning* s : owners) EXPECT_EQ(s->ticks, 2) << "both children ran to their first wait";
    frames(3);  // the parents end; their children run on
    // 2 from the start, 1 from the parent's last step and 3 frames of two children: 9.
    for (Spawning* s : owners) ASSERT_EQ(s->ticks, 2 + 1 + 2 * 3);
    // Owners 10 and 30 have to stay at 9, and the pointer to owner 20 may not be used once a frame
    // has ended. The others, 40 included, go on to 9 + 2 * 2 = 13.
    objects[10]->set_active(false);
    world.destroy(*objects[20]);
    owners[30]->stop_all_routines();
    owners[40]->stop_routine(parents[41]);  // another component's handle: not its to stop
    frames(2);
    for (int i = 0; i < 50; ++i) {
        const bool ended = i == 10 || i == 30;
        if (i == 20) continue;  // destroyed
        EXPECT_EQ(owners[static_cast<std::size_t>(i)]->ticks, ended ? 9 : 9 + 2 * 2) << "owner " << i;
    }
    EXPECT_FALSE(owners[40]->start_routine(owners[40]->Tick()).id == 0);
    frames(1);
    // From 13, the new routine adds 1 as it starts; the next frame adds 2 from the old children
    // and 1 from the new one, which makes 17.
    EXPECT_EQ(owners[40]->ticks, 13 + 1 + 2 + 1) << "its own routines and the new one";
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
    // The name is checked when the call is scheduled, so false comes back at once. The two seconds
    // that follow show that nothing was queued and that the error is not repeated.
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
    // Routines end with deactivation, but a delayed call stays due.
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
    // Rounding is done per frame and not on the total: 60 * 8334 is 500040, whereas half of 60 *
    // 16667 would be 500010.
    EXPECT_EQ(world.game_clock_us(), 60 * 8334);  // 16667 * 0.5 rounds to 8334
    EXPECT_EQ(world.frame_count(), 60u);
}

}  // namespace
}  // namespace cb::test
