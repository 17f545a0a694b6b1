// Navigation costs: baking a 200 x 200 m city of roads and pavements (the goal is under 200 ms
// at the default 0.5 m cells, so a scene load stays fast), one frame of ten walkers, and a guide
// agent dragged along and given its destination every frame.
#include <benchmark/benchmark.h>

#include "platform/navigation.h"
#include "runtime/navigation/navigation_system.h"

namespace {

using namespace cb;

constexpr std::int64_t kFrameUs = 16667;

void box(World& w, Vec3 centre, Vec3 size, float top) {
    Object& o = w.create("Ground");
    o.set_position({centre.x, top - 0.5f, centre.z});
    o.add<NavSurface>().size = {size.x, 1, size.z};
}

// Roads 10 m wide every 40 m both ways, a 3 m pavement round each of the 25 blocks, and a
// raised terminal platform in a few of them.
void build_city(World& w) {
    for (int i = 0; i <= 5; ++i) {
        const float at = 40.0f * static_cast<float>(i);
        box(w, {100, 0, at}, {210, 0, 10}, 0);
        box(w, {at, 0, 100}, {10, 0, 210}, 0);
    }
    for (int bx = 0; bx < 5; ++bx)
        for (int bz = 0; bz < 5; ++bz) {
            const float x0 = 40.0f * static_cast<float>(bx) + 5;
            const float z0 = 40.0f * static_cast<float>(bz) + 5;
            box(w, {x0 + 15, 0, z0 + 1.5f}, {30, 0, 3}, 0.15f);
            box(w, {x0 + 15, 0, z0 + 28.5f}, {30, 0, 3}, 0.15f);
            box(w, {x0 + 1.5f, 0, z0 + 15}, {3, 0, 24}, 0.15f);
            box(w, {x0 + 28.5f, 0, z0 + 15}, {3, 0, 24}, 0.15f);
            if ((bx + bz) % 3 == 0) box(w, {x0 + 8, 0, z0 + 8}, {10, 0, 4}, 0.3f);
        }
}

void BM_BakeCity200m(benchmark::State& state) {
    World world(Services{});
    nav::BuildSettings settings;
    settings.cell_size = static_cast<float>(state.range(0)) / 10.0f;
    install_navigation(world, settings);
    build_city(world);
    for (auto _ : state) benchmark::DoNotOptimize(bake_navigation(world));
    state.counters["polygons"] = navigation_mesh(world) ? navigation_mesh(world)->polygon_count() : 0;
}
BENCHMARK(BM_BakeCity200m)->Arg(5)->Arg(3)->Unit(benchmark::kMillisecond);

// Walks to one random point on the roads after another.
class Wander : public Component {
    CB_COMPONENT(Wander)
protected:
    void on_frame() override {
        auto* agent = object().get<NavAgent>();
        if (agent->has_path() && agent->remaining_distance() > agent->stopping_distance) return;
        const int road = world().random_range(0, 6);
        const float along = world().random_range(0.0f, 200.0f);
        const Vec3 to = world().random_range(0, 2) == 0 ? Vec3{along, 0, 40.0f * static_cast<float>(road)}
                                                        : Vec3{40.0f * static_cast<float>(road), 0, along};
        agent->set_destination(to);
    }
};

void BM_TenWalkersFrame(benchmark::State& state) {
    World world(Services{});
    install_navigation(world);
    build_city(world);
    for (int i = 0; i < 10; ++i) {
        Object& o = world.create("Walker");
        o.set_position({40.0f * static_cast<float>(i % 6), 0, 20.0f * static_cast<float>(i)});
        o.add<NavAgent>();
        o.add<Wander>();
    }
    world.step_frame(kFrameUs);  // bakes and sets everyone off
    for (auto _ : state) world.step_frame(kFrameUs);
}
BENCHMARK(BM_TenWalkersFrame)->Unit(benchmark::kMicrosecond);

// A guide agent dragged with a vehicle: a new start and the destination again every frame.
void BM_DraggedGuideFrame(benchmark::State& state) {
    World world(Services{});
    install_navigation(world);
    build_city(world);
    Object& o = world.create("Guide");
    auto& agent = o.add<NavAgent>();
    agent.update_position = false;
    world.step_frame(kFrameUs);
    float x = 0;
    for (auto _ : state) {
        x = x > 190 ? 0 : x + 0.25f;
        agent.set_next_position({x, 0, 0});
        benchmark::DoNotOptimize(agent.set_destination({200, 0, 200}));
        world.step_frame(kFrameUs);
    }
    state.counters["corners"] = static_cast<double>(agent.path_corners().size());
}
BENCHMARK(BM_DraggedGuideFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
