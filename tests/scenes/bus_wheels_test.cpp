// A driven bus's wheels roll as far as it goes and its front wheels steer with it.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/vehicle.h"
#include "scenes/bus_wheels.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using citybus::scenes::wheel_spin;

TEST(BusWheels, RollWithTheDistanceAndTheFrontOnesSteer) {
    cb::test::Harness h;
    cb::World& w = h.world();
    citybus::scenes::register_all(w);
    h.load("DemoCity");
    h.frames(1);
    cb::Object* bus = w.find_with_tag("Player");
    ASSERT_NE(bus, nullptr);
    // On the long road along the city's south edge, heading east, driven by the test.
    bus->set_position({-95, 0.1f, -102.5f});
    bus->set_rotation(cb::Quat::euler(0, 90, 0));
    auto& vehicle = *bus->get<cb::VehicleController>();
    vehicle.external_input = true;
    h.frames(30);
    std::vector<wheel_spin*> wheels;
    for (cb::Object* child : bus->children())
        if (auto* spin = child->get<wheel_spin>()) wheels.push_back(spin);
    ASSERT_EQ(wheels.size(), 4u);

    const cb::Vec3 start = bus->position();
    vehicle.input.throttle = 0.6f;
    vehicle.input.steer = 0.3f;
    double turned = 0;  // degrees the wheels rolled, summed frame by frame
    float last = wheels[0]->roll();
    for (int i = 0; i < 120; ++i) {
        h.frames(1);
        float step = wheels[0]->roll() - last;
        if (step < -180) step += 360;
        turned += step;
        last = wheels[0]->roll();
    }
    const float gone = (bus->position() - start).length();
    ASSERT_GT(gone, 2.0f) << "the bus drove off";
    // Rolled forward about as far as the bus went (the path bends, so a little more).
    EXPECT_NEAR(turned * cb::kDegToRad * vehicle.wheelRadius, gone, gone * 0.15f);
    EXPECT_GT(std::abs(vehicle.steer_angle()), 1.0f);
    for (wheel_spin* spin : wheels) {
        const float yaw = spin->object().local_euler_angles().y;
        const float expected = spin->steers ? vehicle.steer_angle() : 0.0f;
        EXPECT_NEAR(std::remainder(yaw - expected, 360.0f), 0, 0.5f) << spin->object().local_position().z;
    }
}

}  // namespace
