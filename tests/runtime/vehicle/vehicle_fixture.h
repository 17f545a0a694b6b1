// A world with physics and the vehicle runtime, a long flat road and a bus built the way scenes
// build it: Rigidbody and VehicleController on the "Player" object, the body's box on a child
// tagged "Bus".
#pragma once

#include "platform/input.h"
#include "platform/vehicle.h"
#include "runtime/core/host_input.h"
#include "runtime/physics/physics_fixture.h"
#include "runtime/vehicle/vehicle_system.h"

namespace cb::test {

struct VehicleFixture : PhysicsFixture {
    runtime::VehicleSystem& vehicles = runtime::install_vehicle(world);

    // A road 40 m wide from z = -2000 to z = 2000, its top at y = 0.
    Object& road() { return ground({40, 1, 4000}); }

    Object& bus(Vec3 position = {0, 0, -1900}) {
        Object& b = world.create("Bus");
        b.set_tag("Player");
        b.set_position(position);
        b.add<Rigidbody>();
        auto& vc = b.add<VehicleController>();
        Object& shell = world.create("BusCollider", &b);
        shell.set_tag("Bus");
        shell.set_local_position({0, 1.9f, 0});
        shell.add<BoxCollider>().size = vc.chassisSize;
        return b;
    }

    static VehicleController& controller(Object& b) { return *b.get<VehicleController>(); }

    HostInput keys() { return HostInput(world); }

    // Runs frames until `done` holds or `limit` seconds pass; returns the seconds it took.
    template <class F>
    double run_until(F done, double limit) {
        const double start = world.game_clock();
        while (world.game_clock() - start < limit) {
            frames(1);
            if (done()) break;
        }
        return world.game_clock() - start;
    }
};

}  // namespace cb::test
