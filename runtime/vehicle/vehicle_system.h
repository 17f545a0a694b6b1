// The vehicle runtime: builds a Bullet raycast vehicle for every VehicleController from its
// object's Rigidbody and drives it in each physics step (fuel step, drivetrain, brakes,
// steering, air drag and rolling resistance), then keeps its readings.
//
// Per physics step, through the physics system's hooks:
//   before_sync: the bus's Rigidbody takes its mass and centre of mass from the controller;
//   before_step: the fuel step (while the controller is enabled and fuelConsumption is on), the
//                drivetrain, the wheels' forces, brakes and steering, and the raycast vehicle's
//                update (its suspension and tyre impulses go in before the step, with gravity);
//   after_step:  speed, signed speed (from the body's velocity).
// Four wheels: the front two steer, the rear two drive, all four brake, the handbrake holds the
// rear. Wheel rays see solid colliders only (a stop marker's trigger does not lift the bus).
#pragma once

#include <memory>
#include <vector>

#include "platform/vehicle.h"
#include "runtime/physics/physics_system.h"

namespace cb::runtime {

class VehicleSystem final : public detail::System, public PhysicsStepHook {
public:
    VehicleSystem(World& world, PhysicsSystem& physics);
    ~VehicleSystem() override;
    VehicleSystem(const VehicleSystem&) = delete;
    VehicleSystem& operator=(const VehicleSystem&) = delete;

    void component_added(Component& c) override;
    void component_removed(Component& c) override;

    void before_sync(double dt) override;
    void before_step(double dt) override;
    void after_step(double dt) override;

    // The wheels in contact with the ground now, for tests (0 when the bus is not simulated).
    [[nodiscard]] int wheels_on_ground(const VehicleController& vc) const;

    struct Vehicle;

private:
    World& world_;
    PhysicsSystem& physics_;
    std::vector<std::unique_ptr<Vehicle>> vehicles_;  // in the order the controllers were added
};

// Installs physics (if needed) and the vehicle runtime into the world; later calls return the
// same system. A VehicleController calls it when it wakes or starts, so scenes need not.
VehicleSystem& install_vehicle(World& world);

}  // namespace cb::runtime
