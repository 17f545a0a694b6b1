// Far kinematic bodies are parked outside Bullet's world: a run with parking and one without
// must be the same run, bit for bit (contacts, triggers, rays, velocities, the dynamic body's path).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/physics/physics_fixture.h"

namespace cb::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr std::int64_t kStepUs = 20000;  // one physics step a frame

// What one step of the run showed: every number as its bits, every name as it stands.
struct Trace {
    std::vector<std::string> journal;
    std::vector<float> numbers;
    std::vector<std::size_t> parked;  // bodies out of Bullet's world after each step

    void add(Vec3 v) { numbers.insert(numbers.end(), {v.x, v.y, v.z}); }
    void add(Quat q) { numbers.insert(numbers.end(), {q.x, q.y, q.z, q.w}); }
};

// A dynamic box driven through a field of kinematic cars that sweep their lanes and turn, over
// static triggers, with a trigger riding on the box, and rays cast every step.
Trace field_run(bool parking) {
    Trace t;
    TestLog log;
    {
        World world{Services{.log = &log}};
        runtime::PhysicsSystem& physics = runtime::install_physics(world);
        physics.set_parking(parking);
        Object& ground = world.create("Ground");
        ground.set_position({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {400, 1, 400};
        auto probe = [&](Object& o, const std::string& label) {
            auto& p = o.add<ContactProbe>();
            p.journal = &t.journal;
            p.label = label;
        };
        for (int i = 0; i < 4; ++i) {  // stop markers along the box's way and one far off
            Object& m = world.create("Marker" + std::to_string(i));
            m.set_position({i < 3 ? -25.0f + 25.0f * static_cast<float>(i) : 150.0f, 0.3f, i < 3 ? 0.0f : 120.0f});
            auto& c = m.add<BoxCollider>();
            c.size = {3, 0.6f, 8};
            c.trigger = true;
            probe(m, m.name());
        }
        Object& ram = world.create("Ram");
        ram.set_position({-60, 0.8f, 0});
        auto& ram_body = ram.add<Rigidbody>();
        ram_body.mass = 800;
        ram.add<BoxCollider>().size = {2.4f, 1.5f, 5};
        probe(ram, "ram");
        Object& sensor = world.create("Sensor", &ram);
        sensor.set_local_position({0, 0, 4});
        auto& s = sensor.add<BoxCollider>();
        s.size = {1, 1, 2};
        s.trigger = true;
        probe(sensor, "sensor");
        std::vector<Object*> cars;
        std::vector<Vec3> lanes;
        for (int i = 0; i < 120; ++i) {  // rows across the box's way, most of them far from it
            Object& car = world.create("Car" + std::to_string(i));
            const int row = i / 12;
            const Vec3 start{-150.0f + 25.0f * static_cast<float>(i % 12), 0.8f,
                             -150.0f + 27.0f * static_cast<float>(row)};
            car.set_position(start);
            car.add<BoxCollider>().size = {1.8f, 1.5f, 4.2f};
            car.add<Rigidbody>().kinematic = true;
            probe(car, car.name());
            cars.push_back(&car);
            lanes.push_back(start);
        }
        for (int frame = 0; frame < 500; ++frame) {
            const float time = static_cast<float>(frame) * 0.02f;
            for (std::size_t i = 0; i < cars.size(); ++i) {
                const float phase = static_cast<float>(i) * 0.7f;
                cars[i]->set_position(lanes[i] + Vec3{0, 0, 14 * std::sin(0.5f * time + phase)});
                cars[i]->set_rotation(Quat::euler(0, 20 * std::sin(0.3f * time + phase), 0));
            }
            if (frame % 50 == 0) ram_body.set_velocity({9, 0, frame % 100 == 0 ? 1.5f : -1.5f});
            if (frame == 300) ram.set_position(cars[110]->position() + Vec3{-5, 0, 0});  // behind a parked car
            world.step_frame(kStepUs);
            t.add(ram.position());
            t.add(ram.rotation());
            t.add(ram_body.velocity());
            for (std::size_t i = 0; i < cars.size(); i += 7) {
                t.add(cars[i]->get<Rigidbody>()->velocity());
                t.add(cars[i]->get<Rigidbody>()->angular_velocity());
            }
            // Down onto a far car, along a row of cars, and one unlimited ray across the field.
            for (const auto& [from, dir, length] :
                 {std::tuple{cars[100]->position() + Vec3{0, 10, 0}, Vec3{0, -1, 0}, 20.0f},
                  std::tuple{Vec3{-170, 1, -123}, Vec3{1, 0, 0.02f}, 400.0f},
                  std::tuple{Vec3{190, 1.2f, -150}, Vec3{-1, 0, 0.4f}, INFINITY}}) {
                const auto hit = world.physics().ray_cast(from, dir, length);
                t.journal.push_back(hit ? "ray " + hit->object->name() : "ray none");
                if (hit) t.add(hit->point);
            }
            t.parked.push_back(physics.parked_bodies());
        }
    }
    return t;
}

TEST(Parking, FarBodiesLeaveTheWorldAndTheRunStaysTheSameBitForBit) {
    const Trace parked = field_run(true);
    const Trace kept = field_run(false);
    EXPECT_EQ(parked.journal, kept.journal);
    ASSERT_EQ(parked.numbers.size(), kept.numbers.size());
    EXPECT_EQ(std::memcmp(parked.numbers.data(), kept.numbers.data(), parked.numbers.size() * sizeof(float)), 0);
    // The run meets cars, markers and rays, and the parked set changes as the box drives on.
    EXPECT_THAT(parked.journal, Contains(HasSubstr("ram: collision Car")));
    EXPECT_THAT(parked.journal, Contains(HasSubstr("sensor: enter Car")));
    EXPECT_THAT(parked.journal, Contains(HasSubstr("Marker1: enter Car")));
    EXPECT_THAT(parked.journal, Contains("ray Car100"));
    EXPECT_THAT(parked.journal, Contains("ram: collision Car110"));
    EXPECT_THAT(kept.parked, ::testing::Each(0u));
    const auto [least, most] = std::minmax_element(parked.parked.begin() + 1, parked.parked.end());
    EXPECT_GT(*least, 60u);
    EXPECT_LT(*least, *most);
}

}  // namespace
}  // namespace cb::test
