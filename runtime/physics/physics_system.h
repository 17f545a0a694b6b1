// The physics runtime behind platform/physics.h: a Bullet world that mirrors the world's
// Rigidbody and BoxCollider components, steps once per fixed physics step, writes the dynamic
// bodies' poses back to their objects and delivers the trigger and collision calls.
//
// One step, in this order (the components' physics-step calls have already run):
//   hooks' before_sync; mirror the components (create, remove, rebuild, push transforms);
//   hooks' before_step; one Bullet step of exactly dt; write dynamic poses and every body's
//   velocity back; hooks' after_step; trigger exit, enter and stay and collision enter calls.
// Ray casts mirror the components first, so they see what the frame has moved so far.
//
// What it cannot do: only boxes (the game uses nothing else); no continuous collision, so a
// small body faster than its own size per step can pass through a thin box; kinematic bodies
// get their velocity from their last step's motion, so one teleported by its transform pushes
// whatever it lands in as if it had moved there in one step.
#pragma once

#include <memory>
#include <optional>

#include "platform/physics.h"
#include "runtime/core/system.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btVector3;

namespace cb::runtime {

// Work other runtime kinds (the vehicle) add to every physics step. Each runs once per step.
class PhysicsStepHook {
public:
    virtual ~PhysicsStepHook() = default;
    // Before the components are mirrored: set the fields of Rigidbody components.
    virtual void before_sync(double /*dt*/) {}
    // Bodies are in the Bullet world at their objects' poses: apply forces and controls.
    virtual void before_step(double /*dt*/) {}
    // Poses and velocities are written back; the trigger and collision calls follow.
    virtual void after_step(double /*dt*/) {}
};

// The nearest solid surface along a segment, for wheel rays.
struct SolidHit {
    const btCollisionObject* object = nullptr;  // never null on a hit
    float fraction = 0;                         // 0 at the segment's start, 1 at its end
    Vec3 point{};
    Vec3 normal{};
};

class PhysicsSystem final : public detail::System, public Physics {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // detail::System
    void component_added(Component& c) override;
    void component_removed(Component& c) override;
    void physics_step(World& world, double dt) override;

    // Physics
    [[nodiscard]] std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance) const override;
    [[nodiscard]] Vec3 gravity() const override;

    // For the runtime -------------------------------------------------------------------------
    void add_hook(PhysicsStepHook& hook);
    void remove_hook(PhysicsStepHook& hook);
    // Mirrors the components into the Bullet world now.
    void sync();
    // Kinematic bodies far from every dynamic body and trigger leave Bullet's world until
    // something comes near (on by default): ray casts, triggers and velocities stay as they are,
    // the step costs what is near. Off (for comparisons) brings them back at the next step.
    void set_parking(bool on);
    [[nodiscard]] std::size_t parked_bodies() const;
    // The Bullet body of a Rigidbody while it is in the simulation, else null. The pointer stays
    // the same for the component's whole life, also across deactivation and rebuilds.
    [[nodiscard]] btRigidBody* body(const Rigidbody& rigidbody) const;
    // The nearest solid collider (no triggers) crossed by the segment, leaving out the colliders
    // of the body `ignore`. Usable inside a Bullet step (the wheel rays of the vehicle).
    [[nodiscard]] std::optional<SolidHit> cast_solid(Vec3 from, Vec3 to, const btCollisionObject* ignore) const;
    [[nodiscard]] btDiscreteDynamicsWorld& dynamics() const;
    // Steps taken so far.
    [[nodiscard]] std::uint64_t step_count() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Puts physics into the world's frame and makes it the world's Physics (once; later calls return
// the same system). Components already in the world are picked up.
PhysicsSystem& install_physics(World& world);
// The world's physics system, or null when none is installed.
[[nodiscard]] PhysicsSystem* find_physics(World& world);

}  // namespace cb::runtime
