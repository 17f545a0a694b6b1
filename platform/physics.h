// Physics: rigid bodies, box colliders (solid or trigger), contact calls and ray casts.
//
// Colliders deliver trigger enter, stay (every physics step) and exit, and collision enter, to
// the components of both objects. Disabling a collider or deactivating its object ends its
// contacts with an exit.
//
// How the runtime (runtime/physics) mirrors these components:
// - A Rigidbody makes its object a body: dynamic (moved by forces; the physics writes its pose
//   back to the object's transform every step) or kinematic (moved by its transform; its
//   velocity is taken from how far it moved in a step). Setting a dynamic body's transform
//   teleports it and keeps its velocity.
// - A solid BoxCollider belongs to the nearest enabled Rigidbody on its object or an ancestor
//   (one body of several boxes); one with no body there is static, and follows its transform.
// - A trigger BoxCollider reports overlaps and pushes nothing. A pair reports anything only when one of the two has a
// Rigidbody, and two solid
//   colliders collide only when one of them is on a dynamic body. Colliders of one body never
//   meet each other.
// - Trigger enter comes in the step a pair starts to overlap, stay in every later step it still
//   does, exit in the first step it does not (or in which one side was disabled or deactivated).
//   Collision enter comes in the step two solid colliders first touch. Each call goes to the
//   collider's object and, when that differs, to the object of its body; `other` and the
//   collider passed are the other side's.
// - Ray casts see every enabled collider of an active object, triggers too, except one that
//   holds the ray's origin (so a ray cast from inside the bus finds what lies below the bus).
// - A run is deterministic: the same scene and inputs give bit-identical poses.
#pragma once

#include <limits>
#include <optional>

#include "platform/core.h"

namespace cb {

namespace detail {
struct PhysicsBooks;

// A body's velocities as the simulation last left them, and what was asked of it since.
struct BodyMotion {
    Vec3 velocity{};
    Vec3 angular_velocity{};
    Vec3 pending_force{};         // applied over the next step, then cleared
    bool velocity_dirty = false;  // set_velocity or set_angular_velocity since the last sync
};
}  // namespace detail

class Rigidbody : public Component {
    CB_COMPONENT(Rigidbody)
public:
    float mass = 1;
    bool kinematic = false;  // moved by its transform, not by forces
    bool use_gravity = true;
    float linear_damping = 0;
    float angular_damping = 0.05f;
    // The point the body turns about, in the object's local space (scaled by the object's scale).
    // The vehicle package sets it for the bus from VehicleController::centerOfMass.
    Vec3 center_of_mass{};

    [[nodiscard]] Vec3 velocity() const { return motion_.velocity; }
    void set_velocity(Vec3 v) {
        motion_.velocity = v;
        motion_.velocity_dirty = true;
    }
    [[nodiscard]] Vec3 angular_velocity() const { return motion_.angular_velocity; }
    void set_angular_velocity(Vec3 v) {
        motion_.angular_velocity = v;
        motion_.velocity_dirty = true;
    }
    // A force in newtons applied over the next physics step.
    void add_force(Vec3 force) { motion_.pending_force += force; }

private:
    friend struct detail::PhysicsBooks;  // the physics system's access to the body's motion
    detail::BodyMotion motion_;
};

class Collider : public Component {
public:
    bool trigger = false;
    // The collider's own world-space bounds centre.
    [[nodiscard]] virtual Vec3 world_center() const = 0;
};

class BoxCollider : public Collider {
    CB_COMPONENT(BoxCollider)
public:
    Vec3 center{};       // in the object's local space
    Vec3 size{1, 1, 1};  // in the object's local space (scaled by the object's scale)
    // Friction of a static box against what slides along it; a contact uses the product of both
    // sides' values (a body's own is 0.5). Low on walls, so that a bus that scrapes one slides on.
    float friction = 0.5f;
    [[nodiscard]] Vec3 world_center() const override;
    // Whether this box and `other` overlap as their objects stand now, enabled or not: a
    // question of shapes that asks nothing of the simulation (a switched-off trigger can still
    // tell whether the bus has left it).
    [[nodiscard]] bool overlaps(const BoxCollider& other) const;
};

struct Collision {
    Object* other = nullptr;       // the object hit
    Collider* collider = nullptr;  // its collider
    Vec3 point{};                  // where they touch, world space
    Vec3 relative_velocity{};      // the other's velocity minus this side's, as the step began
};

struct RayHit {
    Collider* collider = nullptr;
    Object* object = nullptr;  // the hit collider's object (its transform)
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

class Physics {
public:
    virtual ~Physics() = default;
    // The nearest collider along the ray (triggers count), against every layer.
    [[nodiscard]] virtual std::optional<RayHit> ray_cast(
        Vec3 origin, Vec3 direction, float max_distance = std::numeric_limits<float>::infinity()) const = 0;
    [[nodiscard]] virtual Vec3 gravity() const = 0;
};

}  // namespace cb
