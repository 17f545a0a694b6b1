// Contacts and events: which pairs Bullet looks at, which touch after a step, and the trigger
// and collision calls they make.
#include "runtime/physics/physics_records.h"

#include <map>
#include <utility>
#include <vector>

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;
using namespace physics_detail;

namespace {

// What the pair rule needs to know about one Bullet object. The defaults describe an object with
// neither tag: it has no body, is no trigger and does not move by itself.
struct PairInfo {
    const BodyRec* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
};

// The user index tells which record type the user pointer holds, so the tag has to be tested
// before the cast.
PairInfo pair_info(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyTag) {
        const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        return {b, false, !b->kinematic};
    }
    if (o->getUserIndex() == kColliderTag) {
        const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        // A collider with a Bullet object of its own is never dynamic, even when it rides on a
        // dynamic body; it brings its owner along so that the filter can tell the two belong
        // together.
        return {c->owner, c->trigger, false};
    }
    return {};
}

}  // namespace

// Which pairs Bullet looks at: the rules of platform/physics.h.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const PairInfo a = pair_info(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PairInfo b = pair_info(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // The null test matters: two colliders without a body both carry null and must not count as
    // parts of one body.
    if (a.body && a.body == b.body) return false;
    // One body on either side is enough, and a kinematic one will do; two triggers without bodies
    // do not pair.
    if (a.trigger || b.trigger) return a.body || b.body;
    // Kinematic against kinematic or static gives no pair, which is what lets park_far_bodies look
    // at dynamic bodies and triggers alone.
    return a.dynamic || b.dynamic;
}

// The collider a contact point belongs to.
ColliderRec* PhysicsSystem::Impl::resolve(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    if (index < 0) index = 0;  // a body of one part reports no part
    // The index is the child shape's number, which rebuild_body keeps equal to the position in
    // `parts`.
    if (static_cast<std::size_t>(index) >= b->parts.size()) return nullptr;
    return b->parts[static_cast<std::size_t>(index)];
}

// Compares the pairs touching now with those kept from the previous call: a new pair gives enter
// or collision, a lost trigger pair gives exit, a lasting trigger pair gives stay. The maps are
// sorted by the two seq numbers, so event order does not follow Bullet's manifold order.
std::vector<Event> PhysicsSystem::Impl::collect_events() {
    std::map<ContactKey, Contact> now;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            ColliderRec* a = resolve(m->getBody0(), pt.m_index0);
            ColliderRec* b = resolve(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            // Lower seq first gives a pair the same key whichever way round Bullet holds it.
            if (a->seq > b->seq) std::swap(a, b);
            const ContactKey key{a->seq, b->seq};
            // A new pair must come within kTouchDistance, but a known one lasts as long as Bullet
            // keeps a point for it, so a small gap does not cause exit and enter in turn.
            if (pt.getDistance() > kTouchDistance && !contacts.contains(key)) continue;
            // Later points of the same pair change nothing: the first accepted point stands for
            // the contact.
            now.try_emplace(key, Contact{a, b, a->trigger || b->trigger, from_bt(pt.getPositionWorldOnB())});
        }
    }
    std::vector<Event> events;
    for (const Contact& c : ended)
        if (c.trigger) events.push_back({EventKind::exit, c});
    ended.clear();
    for (const auto& [key, c] : contacts)
        if (c.trigger && !now.contains(key)) events.push_back({EventKind::exit, c});
    for (const auto& [key, c] : now)
        if (!contacts.contains(key)) events.push_back({c.trigger ? EventKind::enter : EventKind::collision, c});
    for (const auto& [key, c] : now)
        if (c.trigger && contacts.contains(key)) events.push_back({EventKind::stay, c});
    // Replaced only after the loops above, which need both the old and the new set.
    contacts = std::move(now);
    return events;
}

// The objects told about a collider's contacts: its own, and its body's when that differs.
std::pair<Object*, Object*> PhysicsSystem::Impl::receivers(const ColliderRec& c) const {
    Object* own = &c.comp->object();
    // A collider whose owner has been cleared still finds its body through the object, so a late
    // exit can reach it.
    const BodyRec* b = c.owner ? c.owner : owner_of(*own);
    Object* body = b ? &b->comp->object() : nullptr;
    return {own, body == own ? nullptr : body};
}

// How fast a collider was moving as the step that made a contact began.
Vec3 PhysicsSystem::Impl::velocity_of(const ColliderRec& c) {
    const BodyRec* b = c.owner;
    return b && b->in_world ? b->step_velocity : Vec3{};
}

// Reports one side of a contact. The velocity is the other's minus self's, so the two sides see
// opposite signs: with self at 3 and the other at rest, self is told -3.
void PhysicsSystem::Impl::tell(EventKind kind, const ColliderRec& self, ColliderRec& other, Vec3 point) {
    const auto [own, body] = receivers(self);
    for (Object* o : {own, body}) {
        if (!o) continue;
        switch (kind) {
            case EventKind::enter:
                world.send_trigger_enter(*o, *other.comp);
                break;
            case EventKind::stay:
                world.send_trigger_stay(*o, *other.comp);
                break;
            case EventKind::exit:
                world.send_trigger_exit(*o, *other.comp);
                break;
            case EventKind::collision: {
                const Collision hit{&other.comp->object(), other.comp, point, velocity_of(other) - velocity_of(self)};
                world.send_collision_enter(*o, hit);
                break;
            }
        }
    }
}

// Tells both sides of a contact, the one with the lower seq first, before going on to the next
// event.
void PhysicsSystem::Impl::deliver(const std::vector<Event>& events) {
    for (const Event& e : events) {
        tell(e.kind, *e.contact.a, *e.contact.b, e.contact.point);
        tell(e.kind, *e.contact.b, *e.contact.a, e.contact.point);
    }
}

}  // namespace cb::runtime
