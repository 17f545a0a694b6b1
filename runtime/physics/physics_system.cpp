/*
 * Keeps one record for each Rigidbody and BoxCollider, runs the physics step over those records
 * and forwards the public calls to Impl. Adding a component only makes its record; the step's sync
 * then mirrors the records into Bullet before the simulation moves. Records point at each other
 * with raw pointers, so a removal first detaches the record from Bullet and from other records,
 * and frees it last. Bullet reports its broadphase pairs back through the pair counter, which
 * keeps the count that parking depends on.
 */
#include "runtime/core/world_state.h"
#include "runtime/physics/physics_records.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;
using namespace physics_detail;

// Both kinds draw from one sequence counter, and new records go to the back, so each vector stays
// in sequence order. A component that already has a record keeps it, and other kinds are ignored.
void PhysicsSystem::Impl::added(Component& c) {
    if (auto* rb = component_cast<Rigidbody>(&c)) {
        if (body_index.contains(rb)) return;
        auto rec = std::make_unique<BodyRec>();
        rec->seq = next_seq++;
        rec->comp = rb;
        body_index[rb] = rec.get();
        bodies.push_back(std::move(rec));
    } else if (auto* box = component_cast<BoxCollider>(&c)) {
        if (collider_index.contains(box)) return;
        auto rec = std::make_unique<ColliderRec>();
        rec->seq = next_seq++;
        rec->comp = box;
        collider_index[box] = rec.get();
        colliders.push_back(std::move(rec));
    }
}

void PhysicsSystem::Impl::removed(Component& c) {
    if (auto it = body_index.find(&c); it != body_index.end()) {
        BodyRec* b = it->second;
        if (b->in_world) leave_world(*b);
        b->in_world = false;
        // Its colliders become free again; the next sync finds them their new place.
        for (auto& col : colliders)
            if (col->owner == b || col->want_owner == b) {
                // This writes through the collider's owner, so it must run before the body's
                // record is erased below. The contacts are left in the map, because the collider
                // itself lives on.
                take_out(*col, false);
                col->want_owner = nullptr;
            }
        body_index.erase(it);
        std::erase_if(bodies, [b](const std::unique_ptr<BodyRec>& r) { return r.get() == b; });
        CB_ASSERT(bodies.size() == body_index.size(), "the body records and their index disagree");
    } else if (auto ct = collider_index.find(&c); ct != collider_index.end()) {
        ColliderRec* col = ct->second;
        take_out(*col, false);
        // A destroyed collider leaves quietly: its object is gone, nobody is told.
        std::erase_if(contacts, [col](const auto& kv) { return kv.second.a == col || kv.second.b == col; });
        std::erase_if(ended, [col](const Contact& k) { return k.a == col || k.b == col; });
        // take_out has already nulled the collider's slot in its body's parts, but want_parts and
        // triggers still hold raw pointers to the record, which must go before the record is
        // freed.
        for (auto& b : bodies) std::erase(b->want_parts, col);
        std::erase(triggers, col);
        collider_index.erase(ct);
        std::erase_if(colliders, [col](const std::unique_ptr<ColliderRec>& r) { return r.get() == col; });
        CB_ASSERT(colliders.size() == collider_index.size(), "the collider records and their index disagree");
    }
}

// Takes a collider out of the simulation. With `end_contacts`, its contacts end with exits.
void PhysicsSystem::Impl::take_out(ColliderRec& c, bool end_contacts) {
    // The object leaves Bullet's world before it is freed, and goes before the box because it
    // refers to that shape.
    if (c.object) {
        dyn.removeCollisionObject(c.object.get());
        c.object.reset();
        c.box.reset();
    }
    // The slot is nulled, not erased, so that the other parts keep their child indices until the
    // rebuild: taking B out of {A, B, C} leaves {A, null, C}, with C still at 2. A trigger riding
    // on a body has index -1 and skips this.
    if (c.owner && c.child_index >= 0) {
        auto& parts = c.owner->parts;
        CB_ASSERT(static_cast<std::size_t>(c.child_index) < parts.size() &&
                      parts[static_cast<std::size_t>(c.child_index)] == &c,
                  "a solid collider's record and its body's parts disagree");
        parts[static_cast<std::size_t>(c.child_index)] = nullptr;
        c.owner->force_rebuild = true;
    }
    c.in_world = false;
    c.owner = nullptr;
    c.child_index = -1;
    if (!end_contacts) return;
    for (auto it = contacts.begin(); it != contacts.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            // The contact is copied before the erase, so that its exit can still be told after it
            // has left the map.
            ended.push_back(it->second);
            it = contacts.erase(it);
        } else {
            ++it;
        }
    }
}

// The nearest enabled Rigidbody of an active object on `o` or its ancestors.
BodyRec* PhysicsSystem::Impl::owner_of(const Object& o) const {
    // The search starts at the object itself. A disabled Rigidbody, or one without a record, does
    // not stop it, so a parent's body can take the collider instead; null means no body owns it.
    for (const Object* p = &o; p; p = p->parent())
        for (Rigidbody* rb : p->get_all<Rigidbody>())
            if (rb->active_and_enabled())
                if (auto it = body_index.find(rb); it != body_index.end()) return it->second;
    return nullptr;
}

void PhysicsSystem::Impl::step(double dt) {
    ++steps;
    // The loop walks a copy, so a hook may add or remove hooks while it runs. One added here is
    // first called in the next hook loop of this same step; one removed is still called from this
    // copy.
    for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->before_sync(dt);
    sync();
    park_far_bodies();
    for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->before_step(dt);
    // Read before Bullet steps, because solving the contacts changes the velocities and the events
    // need those from before the hit.
    for (auto& b : bodies)
        if (b->in_world) b->step_velocity = from_bt(b->body->getLinearVelocity());
    const auto step_length = static_cast<btScalar>(dt);
    move_parked(dt);
    // With zero substeps Bullet takes one step of exactly the given length, with no leftover time
    // carried over and no interpolation.
    dyn.stepSimulation(step_length, 0, step_length);
    write_back();
    for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->after_step(dt);
    // The whole event list is built before the first call goes out, so what a receiver changes
    // cannot disturb the collecting.
    deliver(collect_events());
}

// ---------------------------------------------------------------------------------------------

namespace physics_detail {

namespace {
// The tag must be checked before the cast: only an object tagged as a body points to a BodyRec,
// while a collider's own object points to a ColliderRec. A pair of two bodies changes both counts.
void count_pair(btBroadphaseProxy* p, int change) {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o->getUserIndex() == kBodyTag) static_cast<BodyRec*>(o->getUserPointer())->pairs += change;
}
}  // namespace

btBroadphasePair* PairCounter::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    count_pair(p0, 1);
    count_pair(p1, 1);
    return nullptr;
}
void* PairCounter::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    count_pair(p0, -1);
    count_pair(p1, -1);
    return nullptr;
}
// Nothing to count here: Bullet's pair cache removes a proxy's pairs one by one through
// removeOverlappingPair, which already lowers the counts.
void PairCounter::removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) {}

}  // namespace physics_detail

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::component_added(Component& c) { impl_->added(c); }
void PhysicsSystem::component_removed(Component& c) { impl_->removed(c); }
void PhysicsSystem::physics_step(World&, double dt) { impl_->step(dt); }

std::optional<RayHit> PhysicsSystem::ray_cast(Vec3 origin, Vec3 direction, float max_distance) const {
    return impl_->ray_cast(origin, direction, max_distance);
}
Vec3 PhysicsSystem::gravity() const { return {0, kGravity, 0}; }

void PhysicsSystem::add_hook(PhysicsStepHook& hook) {
    // A hook is held once however often it is added, and hooks run in the order they were added.
    // The list does not own them.
    if (std::find(impl_->hooks.begin(), impl_->hooks.end(), &hook) == impl_->hooks.end()) impl_->hooks.push_back(&hook);
}
void PhysicsSystem::remove_hook(PhysicsStepHook& hook) { std::erase(impl_->hooks, &hook); }
void PhysicsSystem::sync() { impl_->sync(); }
void PhysicsSystem::set_parking(bool on) { impl_->parking = on; }
std::size_t PhysicsSystem::parked_bodies() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& b) { return b->parked; }));
}

btRigidBody* PhysicsSystem::body(const Rigidbody& rigidbody) const {
    auto it = impl_->body_index.find(&rigidbody);
    // The record can hold a Bullet body while out of the simulation, so in_world decides the
    // answer, not the pointer.
    if (it == impl_->body_index.end() || !it->second->in_world) return nullptr;
    return it->second->body.get();
}

std::optional<SolidHit> PhysicsSystem::cast_solid(Vec3 from, Vec3 to, const btCollisionObject* ignore) const {
    return impl_->cast_solid(from, to, ignore);
}

btDiscreteDynamicsWorld& PhysicsSystem::dynamics() const { return impl_->dyn; }
std::uint64_t PhysicsSystem::step_count() const { return impl_->steps; }

PhysicsSystem& install_physics(World& world) {
    detail::WorldState& s = internals(world);
    if (auto* existing = find_system<PhysicsSystem>(world)) return *existing;
    auto system = std::make_unique<PhysicsSystem>(world);
    // Taken before the move; the system stays at the same address when its ownership passes to the
    // world.
    PhysicsSystem& ref = *system;
    s.add_system(std::move(system));
    s.physics = &ref;
    // Components that came before the system get their records here, numbered in the order the
    // world lists them.
    for (Object* o : world.objects())
        for (const auto& c : o->components()) ref.component_added(*c);
    return ref;
}

PhysicsSystem* find_physics(World& world) { return find_system<PhysicsSystem>(world); }

}  // namespace cb::runtime
