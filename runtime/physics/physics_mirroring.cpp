// Mirroring: the components become Bullet bodies and collision objects, and dynamic poses and
// every velocity come back after a step.
#include "runtime/physics/physics_records.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "runtime/core/world_state.h"

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;
using namespace physics_detail;

namespace {

// An object's frame expressed in an ancestor's local space (before the ancestor's own scale),
// from the local transforms alone, so that it does not change while the ancestor moves.
struct Frame {
    // The defaults are the identity, from which frame_in starts.
    Vec3 position{};
    Quat rotation{};
    Vec3 scale = Vec3::one();
};
// Recurses up to the ancestor and composes on the way back. The ancestor's own transform is left
// out; so is that of a root, if the chain ends there first.
Frame frame_in(const Object& ancestor, const Object& o) {
    if (&o == &ancestor || !o.parent()) return {};
    const Frame p = frame_in(ancestor, *o.parent());
    // The parent's scale stretches the child's offset before the rotation turns it: under a parent
    // scaled by 2, a local position of (1, 0, 0) lands 2 units from the parent. Scales multiply
    // per axis, so no shear is carried.
    return {p.position + p.rotation * cb::scale(p.scale, o.local_position()), p.rotation * o.local_rotation(),
            cb::scale(p.scale, o.local_scale())};
}

// The sum of the pose versions of `o` and its ancestors: it changes whenever one of their local
// transforms is set (the chain itself changes only with the structure).
std::uint64_t chain_version(const Object& o) {
    std::uint64_t v = 0;
    for (const Object* p = &o; p; p = p->parent()) v += p->pose_version();
    return v;
}

// Ancestors shared by the body and its parts are counted several times, which does no harm because
// the sum is only compared for equality.
std::uint64_t body_pose_version(const BodyRec& b) {
    std::uint64_t v = chain_version(b.comp->object());
    for (const ColliderRec* c : b.want_parts) v += chain_version(c->comp->object());
    return v;
}

// Decides whether sync_body has work to do, with the cheap tests first and the walk over the
// parent chains last.
bool body_changed(const BodyRec& b) {
    if (!b.want_live) return false;  // taken out when the structure last changed
    const Rigidbody& rb = *b.comp;
    const detail::BodyMotion& motion = detail::PhysicsBooks::motion(rb);
    // A set velocity or a waiting force counts as a change because sync_body is what hands them to
    // Bullet and clears them.
    if (!b.in_world || b.force_rebuild || motion.velocity_dirty || motion.pending_force != Vec3::zero()) return true;
    if (rb.mass != b.seen.mass || rb.kinematic != b.seen.kinematic || rb.use_gravity != b.seen.use_gravity ||
        rb.center_of_mass != b.seen.center_of_mass || rb.linear_damping != b.seen.linear_damping ||
        rb.angular_damping != b.seen.angular_damping)
        return true;
    // Centre and size of the parts are baked into the compound shape, so a change there has to
    // reach the body.
    for (const ColliderRec* c : b.want_parts)
        if (c->comp->center != c->seen_center || c->comp->size != c->seen_size) return true;
    return body_pose_version(b) != b.seen.pose;
}

// A collider without an object counts as changed, so one that could not be built for a non-finite
// pose is tried again at the next sync.
bool own_object_changed(const ColliderRec& c) {
    return !c.object || c.comp->center != c.seen_center || c.comp->size != c.seen_size ||
           chain_version(c.comp->object()) != c.seen_pose;
}

// Call this after the collider has been synced: the values stored here are what the next sync
// compares against.
void mark_seen(ColliderRec& c) {
    c.seen_center = c.comp->center;
    c.seen_size = c.comp->size;
    c.seen_trigger = c.comp->trigger;
    c.seen_pose = chain_version(c.comp->object());
}

void mark_seen(BodyRec& b) {
    const Rigidbody& rb = *b.comp;
    b.seen = {body_pose_version(b), rb.mass,           rb.kinematic,      rb.use_gravity,
              rb.center_of_mass,    rb.linear_damping, rb.angular_damping};
    // The parts are marked along with the body because their centres and sizes went into its
    // shape.
    for (ColliderRec* c : b.want_parts) mark_seen(*c);
}

}  // namespace

// Brings Bullet in line with the components. A new structure version, a flipped trigger or the
// first call takes the full path through sync_all; otherwise only changed bodies and changed
// colliders of their own are synced.
void PhysicsSystem::Impl::sync() {
    const std::uint64_t structure = internals(world).structure_version;
    bool structural = !synced_once || structure != synced_structure;
    // One walk over the colliders: a trigger switched either way changes what everything is;
    // otherwise it notes the colliders of their own (no body) that changed. Syncing a body never
    // touches those, so they are synced after the bodies as before.
    moved_own.clear();
    // The walk stops at the first flipped trigger. `moved_own` may then be incomplete, but
    // sync_all does not use it.
    for (std::size_t i = 0; i < colliders.size() && !structural; ++i) {
        ColliderRec& c = *colliders[i];
        structural = c.comp->trigger != c.seen_trigger;
        if (!structural && c.want_live && (c.comp->trigger || !c.want_owner) && own_object_changed(c))
            moved_own.push_back(&c);
    }
    synced_once = true;
    synced_structure = structure;
    if (structural) {
        sync_all();
        return;
    }
    for (auto& b : bodies)
        if (body_changed(*b)) {
            sync_body(*b);
            mark_seen(*b);
        }
    for (ColliderRec* c : moved_own) {
        sync_own_object(*c);
        mark_seen(*c);
    }
}

// Works in stages that depend on each other: first decide what each record should be, then take
// out what no longer fits, then build bodies and single objects, and last mark what was seen.
void PhysicsSystem::Impl::sync_all() {
    for (auto& b : bodies) {
        b->want_live = b->comp->active_and_enabled();
        b->want_parts.clear();
    }
    triggers.clear();
    for (auto& c : colliders) {
        // Inactive triggers are listed too; park_far_bodies passes over those without an object or
        // a broadphase proxy.
        if (c->comp->trigger) triggers.push_back(c.get());
        c->want_live = c->comp->active_and_enabled();
        c->want_owner = c->want_live ? owner_of(c->comp->object()) : nullptr;
        // Solid colliders become parts of their body. A trigger keeps its own Bullet object and
        // only remembers the body it rides on.
        if (c->want_live && !c->comp->trigger && c->want_owner) c->want_owner->want_parts.push_back(c.get());
    }
    // Colliders that leave the simulation, or change what they are, go out first.
    for (auto& c : colliders) {
        if (!c->in_world) continue;
        if (!c->want_live || c->trigger != c->comp->trigger) {
            take_out(*c, true);
        } else if (c->owner != c->want_owner) {
            take_out(*c, false);  // the same collider on another body: contacts carry on
        }
    }
    // Needs `want_parts` complete for all bodies, since a body's shape is built from the whole
    // list at once.
    for (auto& b : bodies) sync_body(*b);
    for (auto& c : colliders)
        if (c->want_live && (c->comp->trigger || !c->want_owner)) sync_own_object(*c);
    // Inactive colliders are marked as well. sync compares the trigger flag of inactive ones too,
    // so an unmarked flip would force the full path at each sync.
    for (auto& c : colliders) mark_seen(*c);
    for (auto& b : bodies) mark_seen(*b);
}

// Takes the body out, rebuilds it or just moves it, whichever is the least that fits, and then
// hands over damping, velocity and force.
void PhysicsSystem::Impl::sync_body(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    if (!b.want_live) {
        if (b.in_world) {
            leave_world(b);
            b.in_world = false;
            // Slots in `parts` can be null, hence the test. The other parts lose their link here
            // because they exist in Bullet only as children of this body.
            for (ColliderRec* part : b.parts)
                if (part) {
                    part->in_world = false;
                    part->owner = nullptr;
                    part->child_index = -1;
                }
            b.parts.clear();
        }
        return;
    }
    Object& o = rb.object();
    const Vec3 lossy = o.lossy_scale();
    std::vector<BodyRec::Part> parts;
    parts.reserve(b.want_parts.size());
    for (ColliderRec* c : b.want_parts) {
        const Frame f = frame_in(o, c->comp->object());
        const Vec3 centre = f.position + f.rotation * cb::scale(f.scale, c->comp->center);
        // Bullet puts a body's origin at its centre of mass, so boxes are placed relative to that.
        // With a box centre at (0, 1, 0), a centre of mass at (0, 0.5, 0) and a scale of 2, the
        // box sits at (0, 1, 0). Sizes use the absolute scale, so a mirrored object keeps positive
        // extents, while the position keeps the sign.
        parts.push_back({c->seq, cb::scale(half_extents(cb::scale(f.scale, c->comp->size)), abs3(lossy)),
                         cb::scale(centre - rb.center_of_mass, lossy), f.rotation});
    }
    // Bullet takes a mass of zero to mean immovable, so a dynamic body gets at least this much.
    const float mass = std::max(rb.mass, 0.001f);
    // Part frames are relative to the body, so moving the whole object leaves `parts` equal and
    // needs no rebuild; a new scale or a shifted child does.
    const bool changed = !b.in_world || b.force_rebuild || parts != b.built || mass != b.mass ||
                         rb.kinematic != b.kinematic || rb.use_gravity != b.gravity || rb.center_of_mass != b.com;
    const Vec3 position = o.position();
    const Quat rotation = o.rotation();
    // Leaves before the motion is cleared, so a set velocity or waiting force is kept for a later
    // sync with a usable pose.
    if (!finite(position) || !finite(rotation) || !finite(lossy)) {
        if (!b.warned)
            world.log().warning("Rigidbody on \"" + o.name() + "\" has a non-finite pose; it stays where it was");
        b.warned = true;
        return;
    }
    const btTransform pose = bt::pose(o.transform_point(rb.center_of_mass), rotation);
    if (changed) {
        rebuild_body(b, std::move(parts), mass, pose);
    } else if (rb.kinematic) {
        // The interpolation pose is left alone on purpose of the step: the kinematic velocity
        // comes from the difference between it and this new pose.
        b.body->setWorldTransform(pose);
        if (position != b.written_position || rotation != b.written_rotation) {
            // A parked body has no broadphase proxy to update, so its stored bounds are refreshed
            // instead.
            if (b.parked) {
                park_bounds(b);
            } else {
                dyn.updateSingleAabb(b.body.get());
            }
        }
    } else if (position != b.written_position || rotation != b.written_rotation) {
        // Moved by its transform: a teleport that keeps the velocity.
        b.body->setWorldTransform(pose);
        // Both poses jump together, so the leap is not left behind as a difference between them.
        b.body->setInterpolationWorldTransform(pose);
        dyn.updateSingleAabb(b.body.get());
    }
    // write_back stores the pose it wrote in these same fields. A difference at the next sync
    // therefore means that something other than the simulation moved the object.
    b.written_position = position;
    b.written_rotation = rotation;
    // Damping can be set on a live body, which is why it plays no part in `changed`.
    b.body->setDamping(std::max(rb.linear_damping, 0.0f), std::max(rb.angular_damping, 0.0f));
    detail::BodyMotion& motion = detail::PhysicsBooks::motion(rb);
    if (!rb.kinematic) {
        if (motion.velocity_dirty) {
            b.body->setLinearVelocity(to_bt(motion.velocity));
            b.body->setAngularVelocity(to_bt(motion.angular_velocity));
        }
        // Applied at the centre of mass, so the force gives no spin.
        if (motion.pending_force != Vec3::zero()) b.body->applyCentralForce(to_bt(motion.pending_force));
    }
    // Cleared for kinematic bodies as well: what was asked of them is dropped, not saved up for
    // when they turn dynamic. For dynamic ones this keeps a force from being applied twice.
    motion.velocity_dirty = false;
    motion.pending_force = {};
}

// Takes the body out of the world, gives it a new compound shape and new properties, and adds it
// again. The btRigidBody itself is reused, which is how a dynamic body keeps its velocity when,
// say, a part is added.
void PhysicsSystem::Impl::rebuild_body(BodyRec& b, std::vector<BodyRec::Part> parts, float mass,
                                       const btTransform& pose) {
    Rigidbody& rb = *b.comp;
    const bool was_in_world = b.in_world;
    const bool kinematic_changed = was_in_world && rb.kinematic != b.kinematic;
    if (was_in_world) leave_world(b);
    // Old parts are released first and those still wanted are claimed again below. The owner test
    // leaves alone a part that another body has already taken over.
    for (ColliderRec* old : b.parts)
        if (old && old->owner == &b) {
            old->in_world = false;
            old->owner = nullptr;
            old->child_index = -1;
        }
    // Built without Bullet's tree over the children; the second argument only reserves room for
    // them.
    auto shape = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The compound holds plain pointers to its children, so the boxes need an owner that lives
        // as long as the shape.
        boxes.push_back(std::make_unique<btBoxShape>(to_bt(parts[i].half)));
        shape->addChildShape(bt::pose(parts[i].position, parts[i].rotation), boxes.back().get());
        ColliderRec* c = b.want_parts[i];
        c->in_world = true;
        c->owner = &b;
        c->trigger = false;
        // Child shapes, `parts` and `built` share one order. resolve and test_object depend on it
        // to get from a child number to its collider.
        c->child_index = static_cast<int>(i);
    }
    // From here to the cleared flag, the record notes what the body is built from; sync_body
    // compares against it to decide on the next rebuild.
    b.parts = b.want_parts;
    b.kinematic = rb.kinematic;
    b.gravity = rb.use_gravity;
    b.mass = mass;
    b.com = rb.center_of_mass;
    b.built = std::move(parts);
    b.force_rebuild = false;

    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (shape->getNumChildShapes() > 0) {
            shape->calculateLocalInertia(mass, inertia);
        } else {
            // A solid cube with 1 metre sides has inertia m(1 + 1)/12 = m/6 about each axis, so a
            // mass of 12 gives 2.
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a point mass the size of a metre box
        }
    }
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : mass, nullptr, shape.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kBodyTag);
        // Contacts and ray casts get back to the record through this pointer, so the record must
        // stay at its address while the body is in use.
        b.body->setUserPointer(&b);
    } else {
        b.body->setCollisionShape(shape.get());
        // setMassProps also sets or clears Bullet's static flag according to the mass, so it has
        // to run before the collision flags are read and edited below.
        b.body->setMassProps(b.kinematic ? 0 : mass, inertia);
    }
    b.shape = std::move(shape);  // the old shape and boxes go only now, after the switch
    b.boxes = std::move(boxes);

    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    int body_flags = b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    // Must be set before addRigidBody, which gives the world's gravity to a dynamic body that
    // lacks this flag.
    if (!b.gravity) body_flags |= BT_DISABLE_WORLD_GRAVITY;
    b.body->setFlags(body_flags);
    // The flag only stops the world from handing out gravity; a value the body got earlier would
    // go on pulling unless it is zeroed.
    if (!b.gravity || b.kinematic) b.body->setGravity(btVector3(0, 0, 0));
    b.body->updateInertiaTensor();

    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // A dynamic body that was in the world and stays dynamic skips this and keeps its velocity.
    if (!was_in_world || kinematic_changed || b.kinematic) {
        // Appearing, or switching between kinematic and dynamic: at rest (a held bus is let go still).
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    // The pose is already set at this point, so the new proxy gets its bounds in the right place.
    dyn.addRigidBody(b.body.get());
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.in_world = true;
}

// A parked body is already out of Bullet's world, so it must not be removed again. `in_world` is
// left for the caller to settle.
void PhysicsSystem::Impl::leave_world(BodyRec& b) {
    if (!b.parked) dyn.removeRigidBody(b.body.get());
    b.parked = false;
}

// While a body is parked, these bounds stand in for its proxy, both in the wake test and in ray
// casts.
void PhysicsSystem::Impl::park_bounds(BodyRec& b) {
    b.shape->getAabb(b.body->getWorldTransform(), b.bounds_min, b.bounds_max);
}

// Takes kinematic bodies out of Bullet's world while nothing they could meet is near, and brings
// them back when something is. A parked body keeps `in_world` set: to the rest of the runtime it
// is still there.
void PhysicsSystem::Impl::park_far_bodies() {
    // What a kinematic body can meet: dynamic bodies and triggers (platform/physics.h's pair rules).
    reach.clear();
    for (auto& b : bodies)
        if (b->in_world && !b->kinematic) {
            // Dynamic bodies are not parked, and rebuild_body unparks one that turns dynamic, so
            // the proxy exists.
            const btBroadphaseProxy* p = b->body->getBroadphaseHandle();
            // `reach` is a flat list in which minimum and maximum corners alternate, so the test
            // below steps by two.
            reach.push_back(p->m_aabbMin);
            reach.push_back(p->m_aabbMax);
        }
    for (const ColliderRec* c : triggers)
        if (c->object && c->object->getBroadphaseHandle()) {
            const btBroadphaseProxy* p = c->object->getBroadphaseHandle();
            reach.push_back(p->m_aabbMin);
            reach.push_back(p->m_aabbMax);
        }
    for (auto& owned : bodies) {
        BodyRec& b = *owned;
        if (!b.in_world || !b.kinematic) continue;
        const bool parked = b.parked;
        // A body that still has pairs stays in, without a distance test.
        if (!parked && b.pairs > 0) continue;
        const btBroadphaseProxy* p = parked ? nullptr : b.body->getBroadphaseHandle();
        const btVector3& lo = parked ? b.bounds_min : p->m_aabbMin;
        const btVector3& hi = parked ? b.bounds_max : p->m_aabbMax;
        // Leaving and coming back have separate distances, so the margin depends on the state the
        // body is in now.
        const float d = parked ? kWakeDistance : kParkDistance;
        const btVector3 margin(d, d, d);
        const btVector3 reach_lo = lo - margin;
        const btVector3 reach_hi = hi + margin;
        // With parking switched off, all bodies count as close: none is parked and parked ones
        // return.
        bool close = !parking;
        for (std::size_t i = 0; i < reach.size() && !close; i += 2)
            close = TestAabbAgainstAabb2(reach_lo, reach_hi, reach[i], reach[i + 1]);
        if (parked && close) {
            // Back with its old proxy id (a pair's two sides are ordered by their ids), which must
            // be in place before the proxy meets anything: it joins out of everyone's reach and
            // then moves to where it is, as a body that stayed in the world would have.
            btRigidBody& body = *b.body;
            const btTransform pose = body.getWorldTransform();
            body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1e7f, 1e7f, 1e7f)));
            dyn.addRigidBody(&body);
            body.getBroadphaseHandle()->m_uniqueId = b.proxy_id;
            body.setWorldTransform(pose);
            dyn.updateSingleAabb(&body);
            b.parked = false;
        } else if (!parked && !close) {
            // Removal destroys the proxy, so its id has to be saved first.
            b.proxy_id = p->m_uniqueId;
            park_bounds(b);
            dyn.removeRigidBody(b.body.get());
            b.parked = true;
        }
    }
}

// Bullet's step does not see parked bodies, so their velocity is worked out here, for write_back
// to read like that of the others. A move of 0.5 in a step of 0.02 gives 25. The step length must
// not be zero, since it is divided by.
void PhysicsSystem::Impl::move_parked(double dt) {
    const auto step = static_cast<btScalar>(dt);
    for (auto& owned : bodies) {
        if (!owned->parked) continue;
        btRigidBody& body = *owned->body;
        // As btRigidBody::saveKinematicState: the velocity that carried it from its last pose.
        btVector3 linear;
        btVector3 angular;
        btTransformUtil::calculateVelocity(body.getInterpolationWorldTransform(), body.getWorldTransform(), step,
                                           linear, angular);
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
        body.setInterpolationLinearVelocity(linear);
        body.setInterpolationAngularVelocity(angular);
        // The present pose becomes the start of the next step; without this a body that has
        // stopped would go on reporting a velocity.
        body.setInterpolationWorldTransform(body.getWorldTransform());
    }
}

// Handles the colliders that are not part of a compound: triggers, and solid boxes without a body.
// Creates the object, replaces it when the size changed, or moves it.
void PhysicsSystem::Impl::sync_own_object(ColliderRec& c) {
    Object& o = c.comp->object();
    const Vec3 position = o.transform_point(c.comp->center);
    const Quat rotation = o.rotation();
    const Vec3 half = half_extents(cb::scale(c.comp->size, o.lossy_scale()));
    if (!finite(position) || !finite(rotation) || !finite(half)) {
        if (!c.warned)
            world.log().warning("BoxCollider on \"" + o.name() +
                                "\" has a non-finite size or pose; it is left out of the physics");
        c.warned = true;
        if (c.in_world) take_out(c, true);
        return;
    }
    const bool moving = c.want_owner != nullptr;  // rides on a body: stays awake
    if (c.object && half != c.half) {
        // A new size: a new shape, and the pairs found afresh (contacts carry on).
        dyn.removeCollisionObject(c.object.get());
        // The object points at the box, so it goes first, and only after it has left the world.
        c.object.reset();
        c.box.reset();
    }
    // Reached by a new collider and by one whose object was just dropped for a new size.
    if (!c.object) {
        c.owner = c.want_owner;
        c.trigger = c.comp->trigger;
        c.half = half;
        c.position = position;
        c.rotation = rotation;
        c.box = std::make_unique<btBoxShape>(to_bt(half));
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.box.get());
        c.object->setUserIndex(kColliderTag);
        c.object->setUserPointer(&c);
        // Static even for a trigger riding on a body: Bullet never moves it, the code below does.
        // Without contact response a trigger still reports contacts but pushes nothing.
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(c.comp->friction);
        c.object->setWorldTransform(bt::pose(position, rotation));
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        dyn.addCollisionObject(c.object.get());
        // Bullet skips a pair when both sides sleep. A trigger on a body stays awake so that it is
        // still tested against sleeping static boxes.
        c.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        c.in_world = true;
        return;
    }
    if (position != c.position || rotation != c.rotation) {
        c.position = position;
        c.rotation = rotation;
        c.object->setWorldTransform(bt::pose(position, rotation));
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        dyn.updateSingleAabb(c.object.get());
    }
    c.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// Copies the result of a step back to the components: velocities for all bodies in the world,
// poses for dynamic ones only, since a kinematic pose comes from the object's transform.
void PhysicsSystem::Impl::write_back() {
    for (auto& b : bodies) {
        if (!b->in_world) continue;
        Rigidbody& rb = *b->comp;
        const btRigidBody& body = *b->body;
        detail::BodyMotion& motion = detail::PhysicsBooks::motion(rb);
        // Written without raising `velocity_dirty`, so the next sync does not push the same
        // velocity back into Bullet.
        motion.velocity = from_bt(body.getLinearVelocity());
        motion.angular_velocity = from_bt(body.getAngularVelocity());
        if (b->kinematic) continue;
        Object& o = rb.object();
        const btTransform& t = body.getWorldTransform();
        const Quat rotation = from_bt(t.getRotation());
        o.set_rotation(rotation);
        // Undoes the centre-of-mass shift of sync_body, and needs the rotation set first. With
        // Bullet's origin at (0, 2, 0), a centre of mass at (0, 0.5, 0), a scale of 2 and no
        // rotation, the object goes to (0, 1, 0).
        o.set_position(from_bt(t.getOrigin()) - o.rotation() * cb::scale(o.lossy_scale(), b->com));
        // Read back from the object instead of kept from the sums above: going through the
        // parent's transform can round, and the smallest difference would look like a teleport to
        // sync_body.
        b->written_position = o.position();
        b->written_rotation = o.rotation();
    }
}

}  // namespace cb::runtime
