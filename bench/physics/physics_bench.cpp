// One physics step of a city block: the bus driving round, 40 traffic cars (kinematic boxes
// moved by their transforms each frame, as the traffic package moves them), 50 static buildings,
// the road and a few stop-marker triggers. Goal: under 0.5 ms a step; with 1,000 cars as well.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "runtime/physics/physics_system.h"
#include "runtime/vehicle/vehicle_system.h"

namespace {

using namespace cb;

constexpr std::int64_t kStepUs = 20000;  // one physics step per frame

class NullLog : public Log {
public:
    void write(LogLevel, std::string_view) override {}
};

struct City {
    NullLog log;
    World world{Services{.log = &log}};
    VehicleController* bus = nullptr;
    std::vector<Object*> cars;
    std::vector<Vec3> lanes;  // each car's lane start
    std::int64_t frame = 0;

    explicit City(int car_count = 40) {
        runtime::install_vehicle(world);
        Object& road = world.create("Road");
        road.set_position({0, -0.5f, 0});
        road.add<BoxCollider>().size = {600, 1, 600};
        for (int i = 0; i < 50; ++i) {  // buildings on a grid, clear of the bus's circle
            Object& b = world.create("Building");
            const float x = -180.0f + 40.0f * static_cast<float>(i % 10);
            const float z = (i < 25 ? -150.0f : 110.0f) + 20.0f * static_cast<float>((i / 10) % 3);
            b.set_position({x, 10, z});
            b.add<BoxCollider>().size = {16, 20, 12};
        }
        for (int i = 0; i < 5; ++i) {
            Object& m = world.create("Marker");
            m.set_tag("FrontTrigger");
            m.set_position({-40.0f + 20.0f * static_cast<float>(i), 0.3f, 30});
            auto& c = m.add<BoxCollider>();
            c.size = {3, 0.6f, 12};
            c.trigger = true;
        }
        Object& b = world.create("Bus");
        b.set_tag("Player");
        b.set_position({60, 0, -10});  // drives a circle of about 30 m to its right, across one lane
        b.add<Rigidbody>();
        bus = &b.add<VehicleController>();
        Object& shell = world.create("BusCollider", &b);
        shell.set_tag("Bus");
        shell.set_local_position({0, 1.9f, 0});
        shell.add<BoxCollider>().size = bus->chassisSize;
        bus->input.throttle = 0.6f;
        bus->input.steer = 0.4f;
        bus->maxspeed = 40;
        // Forty cars: four lanes each way across the block. More: rows of forty over the whole city.
        const bool block = car_count <= 40;
        const int per_row = block ? 8 : 40;
        const float x0 = block ? -60.0f : -290.0f;
        const float dx = block ? 20.0f : 15.0f;
        const float z0 = block ? -60.0f : -290.0f;
        for (int i = 0; i < car_count; ++i) {
            Object& car = world.create("TrafficCar");
            car.set_tag("TrafficCar");
            const int row = i / per_row;
            const Vec3 start{x0 + dx * static_cast<float>(i % per_row), 0.8f, z0 + 25.0f * static_cast<float>(row)};
            car.set_position(start);
            car.add<BoxCollider>().size = {1.8f, 1.5f, 4.2f};
            car.add<Rigidbody>().kinematic = true;
            cars.push_back(&car);
            lanes.push_back(start);
        }
        for (int i = 0; i < 100; ++i) step();
    }

    void step() {
        ++frame;
        const float t = static_cast<float>(frame) * 0.02f;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.7f;
            cars[i]->set_position(lanes[i] + Vec3{0, 0, 20 * std::sin(0.4f * t + phase)});
        }
        world.step_frame(kStepUs);
    }
};

// Counts the bus's collisions with traffic, to show the scene has contacts going on.
class Bumps : public Component {
    CB_COMPONENT(Bumps)
public:
    int count = 0;

protected:
    void on_collision_enter(const Collision& c) override { count += c.other && c.other->compare_tag("TrafficCar"); }
};

void BM_PhysicsStep_Bus40Traffic50Static(benchmark::State& state) {
    City city;
    auto& bumps = city.bus->object().add<Bumps>();
    for (auto _ : state) city.step();
    state.counters["bus_kmh"] = city.bus->speed();
    state.counters["bumps"] = bumps.count;
}
BENCHMARK(BM_PhysicsStep_Bus40Traffic50Static)->Unit(benchmark::kMicrosecond);

// The same step with 1,000 traffic cars over the whole city, most of them far from the bus.
void BM_PhysicsStep_Bus1000Traffic50Static(benchmark::State& state) {
    City city(1000);
    for (auto _ : state) city.step();
    state.counters["bus_kmh"] = city.bus->speed();
}
BENCHMARK(BM_PhysicsStep_Bus1000Traffic50Static)->Unit(benchmark::kMicrosecond);

}  // namespace
