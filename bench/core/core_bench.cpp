// The engine core under load: frame calls, live timed routines, pending delayed calls, and the
// bookkeeping of starting many routines and of ending a scene that runs them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core.h"
#include "platform/log.h"

namespace {

class NullLog : public cb::Log {
public:
    void write(cb::LogLevel, std::string_view) override {}
};

class Ticker : public cb::Component {
    CB_COMPONENT(Ticker)
public:
    int frames = 0;

protected:
    void on_frame() override { ++frames; }
};

class Waiter : public cb::Component {
    CB_COMPONENT(Waiter)
public:
    int resumed = 0;
    void Ping() { ++resumed; }
    [[nodiscard]] const cb::OperationTable& operations() const override {
        static const cb::OperationTable table{cb::op("Ping", &Waiter::Ping)};
        return table;
    }
    cb::Routine EveryFrame() {
        for (;;) {
            ++resumed;
            co_await cb::next_frame();
        }
    }
};

constexpr std::int64_t kFrameUs = 16667;

void frame_calls(benchmark::State& state) {
    NullLog log;
    cb::World world{cb::Services{.log = &log}};
    const auto n = state.range(0);
    for (int i = 0; i < n; ++i) world.create("ticker").add<Ticker>();
    world.set_time_scale(0);  // no physics steps: only the frame calls
    world.step_frame(kFrameUs);
    for (auto _ : state) world.step_frame(kFrameUs);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(frame_calls)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The floor for frame_calls: the same number of virtual calls over objects that lie side by side
// in one array, with none of the engine's bookkeeping (no objects, no life-cycle flags).
class Plain {
public:
    Plain() = default;
    Plain(const Plain&) = default;
    Plain& operator=(const Plain&) = default;
    virtual ~Plain() = default;
    virtual void on_frame() = 0;
};
class PlainTicker final : public Plain {
public:
    int frames = 0;
    void on_frame() override { ++frames; }
};
// A second overrider, so that the compiler cannot guess the target and must make each call.
class PlainIdle final : public Plain {
public:
    void on_frame() override {}
};

void contiguous_floor(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<PlainTicker> tickers(n);
    PlainIdle idle;
    std::vector<Plain*> calls;
    calls.reserve(n + 1);
    for (PlainTicker& t : tickers) calls.push_back(&t);
    calls.push_back(&idle);
    for (auto _ : state) {
        for (Plain* p : calls) p->on_frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(contiguous_floor)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void live_routines(benchmark::State& state) {
    NullLog log;
    cb::World world{cb::Services{.log = &log}};
    const auto n = state.range(0);
    auto& holder = world.create("holder");
    for (int i = 0; i < n; ++i) {
        auto& w = holder.add<Waiter>();
        w.start_routine(w.EveryFrame());
    }
    world.set_time_scale(0);
    for (auto _ : state) world.step_frame(kFrameUs);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(live_routines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void pending_delayed_calls(benchmark::State& state) {
    NullLog log;
    cb::World world{cb::Services{.log = &log}};
    const auto n = state.range(0);
    auto& holder = world.create("holder");
    for (int i = 0; i < n; ++i) holder.add<Waiter>().call_later("Ping", 1e6);  // far in the future
    for (auto _ : state) world.step_frame(kFrameUs);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(pending_delayed_calls)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Starting N routines, each on its own component, each running to its first wait.
void start_routines(benchmark::State& state) {
    NullLog log;
    const auto n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<cb::World>(cb::Services{.log = &log});
        auto& holder = world->create("holder");
        std::vector<Waiter*> waiters;
        waiters.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) waiters.push_back(&holder.add<Waiter>());
        state.ResumeTiming();
        for (Waiter* w : waiters) w->start_routine(w->EveryFrame());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(start_routines)->Arg(100000)->Unit(benchmark::kMillisecond);

// The frame that ends a scene of N objects, each with a component running a routine.
void end_scene_with_routines(benchmark::State& state) {
    NullLog log;
    const auto n = state.range(0);
    cb::World world{cb::Services{.log = &log}};
    world.register_scene("Busy", [n](cb::World& w) {
        for (int i = 0; i < n; ++i) w.create("waiter").add<Waiter>();
    });
    world.register_scene("Empty", [](cb::World&) {});
    world.set_time_scale(0);
    for (auto _ : state) {
        state.PauseTiming();
        world.load_scene("Busy");
        world.step_frame(kFrameUs);
        for (Waiter* w : world.find_components<Waiter>()) w->start_routine(w->EveryFrame());
        world.load_scene("Empty");
        state.ResumeTiming();
        world.step_frame(kFrameUs);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(end_scene_with_routines)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
