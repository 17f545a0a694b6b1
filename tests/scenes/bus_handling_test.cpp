// How the buses drive, on the sandbox's flat city: the dearer buses pull harder, every bus brakes
// like a bus, leans in a bend, and turns tightly enough for the city's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/buses.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::Vec3;

struct BusHandling : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    BusHandling() { citybus::scenes::register_all(w); }

    cb::VehicleController& drive(int bus) {
        h.prefs().set_int("WeaponNo", bus);
        h.load("DemoCity");
        h.frames(1);
        cb::Object* b = w.find_with_tag("Player");
        if (!b) throw std::runtime_error("no bus");
        // On the long road along the city's south edge, heading east.
        b->set_position({-95, 0.1f, -102.5f});
        b->set_rotation(cb::Quat::euler(0, 90, 0));
        h.frames(30);
        auto& vc = *b->get<cb::VehicleController>();
        vc.external_input = true;
        return vc;
    }
    // Seconds of full throttle from rest to `kmh`.
    double time_to(cb::VehicleController& vc, float kmh) {
        vc.input = {};
        vc.input.throttle = 1;
        const double from = w.game_clock();
        while (vc.speed() < kmh && w.game_clock() - from < 30) h.frames(1);
        return w.game_clock() - from;
    }
};

TEST_F(BusHandling, TheDearerBusesPullHarder) {
    const double city_bus = time_to(drive(0), 40);
    const double shuttle = time_to(drive(4), 40);
    EXPECT_LT(city_bus, 12) << "the City Bus reaches 40 km/h";
    EXPECT_LT(shuttle, city_bus * 0.85) << "the Airport Shuttle is clearly quicker";
}

TEST_F(BusHandling, ABusBrakesGentlyLeansInABendAndTurnsTightly) {
    cb::VehicleController& vc = drive(0);
    ASSERT_LT(time_to(vc, 45), 20);
    // Full brake from 45 km/h: about 0.4 g, not a car's stop.
    const float v0 = vc.speed() / 3.6f;
    vc.input = {};
    vc.input.brake = 1;
    const double from = w.game_clock();
    while (vc.speed() > 1 && w.game_clock() - from < 10) h.frames(1);
    const double decel = v0 / (w.game_clock() - from);
    EXPECT_GT(decel, 2.5);
    EXPECT_LT(decel, 4.8);

    // A bend at 25 km/h with a firm steer: the body leans out of it.
    ASSERT_LT(time_to(vc, 25), 20);
    vc.input.throttle = 0.4f;
    vc.input.steer = 0.5f;
    float lean = 0;
    cb::Object& bus = vc.object();
    for (int i = 0; i < 90; ++i) {
        h.frames(1);
        const Vec3 up = bus.transform_direction({0, 1, 0});
        lean = std::max(lean, std::acos(std::min(1.0f, up.y)));
    }
    EXPECT_GT(lean * cb::kRadToDeg, 1.0f) << "a lean you can see";

    // Full lock at walking pace: the radius the bus turns on (speed over yaw rate) is small
    // enough for a right-angle corner from the kerb lane.
    vc.input = {};
    vc.input.brake = 1;
    while (vc.speed() > 0.5f) h.frames(1);
    vc.input = {};
    vc.input.steer = -1;
    h.seconds(0.6);  // the wheels reach full lock
    vc.input.throttle = 0.2f;
    while (vc.speed() < 7) h.frames(1);
    vc.input.throttle = 0.05f;
    const auto heading = [&] {
        const Vec3 f = bus.forward();
        return std::atan2(f.x, f.z);
    };
    const float before = heading();
    float travelled = 0;
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        travelled += vc.speed() / 3.6f / 60;
    }
    const float turned = std::abs(std::remainder(heading() - before, 2 * std::numbers::pi_v<float>));
    ASSERT_GT(turned, 0.05f);
    const float radius = travelled / turned;
    EXPECT_LT(radius, 8.0f) << "turning radius";
    EXPECT_GT(radius, 3.0f);
}

}  // namespace
