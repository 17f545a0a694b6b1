#include "runtime/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "runtime/physics/bullet_math.h"

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;

namespace {

constexpr int kBodyTag = 1;      // btCollisionObject user index of a body (its pointer: BodyRec)
constexpr int kColliderTag = 2;  // of a collider's own object (its pointer: ColliderRec)
constexpr float kMinHalfExtent = 0.001f;
// A pair starts to touch when a contact point is this deep or deeper (metres, negative is
// penetration); it stays touching while Bullet keeps any contact point for it, that is until the
// two are apart by its contact breaking threshold. The gap between the two keeps resting
// contacts from flickering.
constexpr float kTouchDistance = 0.001f;
constexpr float kGravity = -9.81f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
Vec3 abs3(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
Vec3 half_extents(Vec3 size) {
    const Vec3 h = abs3(size) * 0.5f;
    return {std::max(h.x, kMinHalfExtent), std::max(h.y, kMinHalfExtent), std::max(h.z, kMinHalfExtent)};
}

// An object's frame expressed in an ancestor's local space (before the ancestor's own scale),
// from the local transforms alone, so that it does not change while the ancestor moves.
struct Frame {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale = Vec3::one();
};
Frame frame_in(const Object& ancestor, const Object& o) {
    if (&o == &ancestor || !o.parent()) return {};
    const Frame p = frame_in(ancestor, *o.parent());
    return {p.position + p.rotation * cb::scale(p.scale, o.local_position()), p.rotation * o.local_rotation(),
            cb::scale(p.scale, o.local_scale())};
}

}  // namespace

struct BodyRec;

struct ColliderRec {
    std::uint64_t seq = 0;
    BoxCollider* comp = nullptr;
    // As mirrored now.
    bool in_world = false;     // its own object is in the world, or it is a part of a body's shape
    BodyRec* owner = nullptr;  // the body it belongs to (solid: part of its shape; trigger: rides on it)
    bool trigger = false;
    int child_index = -1;  // in the owner's shape, for a solid part
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCollisionObject> object;  // own object: a static solid or any trigger
    Vec3 half{};
    Vec3 position{};
    Quat rotation{};
    // Wanted by the current sync.
    bool want_live = false;
    BodyRec* want_owner = nullptr;
    bool warned = false;
};

struct BodyRec {
    struct Part {
        std::uint64_t seq = 0;
        Vec3 half{};
        Vec3 position{};
        Quat rotation{};
        friend bool operator==(const Part&, const Part&) = default;
    };
    std::uint64_t seq = 0;
    Rigidbody* comp = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> shape;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<ColliderRec*> parts;  // by child index; null once a part's component is gone
    bool in_world = false;
    bool force_rebuild = false;
    // What was built.
    std::vector<Part> built;
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    Vec3 com{};
    // Wanted by the current sync.
    bool want_live = false;
    std::vector<ColliderRec*> want_parts;
    // The pose last written to (or taken from) the object, to notice teleports.
    Vec3 written_position{};
    Quat written_rotation{};
    Vec3 step_velocity{};  // linear velocity as the step began, for the contacts it makes
    bool warned = false;
};

namespace {

struct PairInfo {
    const BodyRec* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
};

PairInfo pair_info(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyTag) {
        const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        return {b, false, !b->kinematic};
    }
    if (o->getUserIndex() == kColliderTag) {
        const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        return {c->owner, c->trigger, false};
    }
    return {};
}

// Which pairs Bullet looks at: the rules of platform/physics.h.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PairInfo a = pair_info(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PairInfo b = pair_info(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (a.body && a.body == b.body) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.dynamic || b.dynamic;
    }
};

struct Contact {
    ColliderRec* a = nullptr;  // the lower sequence number
    ColliderRec* b = nullptr;
    bool trigger = false;
    Vec3 point{};
};
using ContactKey = std::pair<std::uint64_t, std::uint64_t>;

enum class EventKind { enter, stay, exit, collision };
struct Event {
    EventKind kind;
    Contact contact;
};

}  // namespace

struct PhysicsSystem::Impl {
    explicit Impl(World& w) : world(w) {
        dyn.setGravity(btVector3(0, kGravity, 0));
        dyn.getPairCache()->setOverlapFilterCallback(&filter);
        // Static colliders sleep and are updated only when they move.
        dyn.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        // Bullet's world must not outlive nor reach into freed objects: take every one out first.
        for (auto& c : colliders)
            if (c->object) dyn.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b->in_world) dyn.removeRigidBody(b->body.get());
    }

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<BodyRec>> bodies;                       // in sequence order
    std::vector<std::unique_ptr<ColliderRec>> colliders;                // in sequence order
    std::unordered_map<const Component*, BodyRec*> body_index;          // lookups only, never walked
    std::unordered_map<const Component*, ColliderRec*> collider_index;  // lookups only, never walked
    std::uint64_t next_seq = 1;
    std::map<ContactKey, Contact> contacts;  // touching after the last step
    std::vector<Contact> ended;              // cut by a collider leaving the simulation: exits due
    std::vector<PhysicsStepHook*> hooks;
    std::uint64_t steps = 0;

    // Components ------------------------------------------------------------------------------

    void added(Component& c) {
        if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
            if (body_index.contains(rb)) return;
            auto rec = std::make_unique<BodyRec>();
            rec->seq = next_seq++;
            rec->comp = rb;
            body_index[rb] = rec.get();
            bodies.push_back(std::move(rec));
        } else if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
            if (collider_index.contains(box)) return;
            auto rec = std::make_unique<ColliderRec>();
            rec->seq = next_seq++;
            rec->comp = box;
            collider_index[box] = rec.get();
            colliders.push_back(std::move(rec));
        }
    }

    void removed(Component& c) {
        if (auto it = body_index.find(&c); it != body_index.end()) {
            BodyRec* b = it->second;
            if (b->in_world) dyn.removeRigidBody(b->body.get());
            b->in_world = false;
            // Its colliders become free again; the next sync finds them their new place.
            for (auto& col : colliders)
                if (col->owner == b || col->want_owner == b) {
                    take_out(*col, false);
                    col->want_owner = nullptr;
                }
            body_index.erase(it);
            std::erase_if(bodies, [b](const std::unique_ptr<BodyRec>& r) { return r.get() == b; });
        } else if (auto ct = collider_index.find(&c); ct != collider_index.end()) {
            ColliderRec* col = ct->second;
            take_out(*col, false);
            // A destroyed collider leaves quietly: its object is gone, nobody is told.
            std::erase_if(contacts, [col](const auto& kv) { return kv.second.a == col || kv.second.b == col; });
            std::erase_if(ended, [col](const Contact& k) { return k.a == col || k.b == col; });
            for (auto& b : bodies) std::erase(b->want_parts, col);
            collider_index.erase(ct);
            std::erase_if(colliders, [col](const std::unique_ptr<ColliderRec>& r) { return r.get() == col; });
        }
    }

    // Takes a collider out of the simulation. With `end_contacts`, its contacts end with exits.
    void take_out(ColliderRec& c, bool end_contacts) {
        if (c.object) {
            dyn.removeCollisionObject(c.object.get());
            c.object.reset();
            c.box.reset();
        }
        if (c.owner && c.child_index >= 0) {
            auto& parts = c.owner->parts;
            if (static_cast<std::size_t>(c.child_index) < parts.size())
                parts[static_cast<std::size_t>(c.child_index)] = nullptr;
            c.owner->force_rebuild = true;
        }
        c.in_world = false;
        c.owner = nullptr;
        c.child_index = -1;
        if (!end_contacts) return;
        for (auto it = contacts.begin(); it != contacts.end();) {
            if (it->second.a == &c || it->second.b == &c) {
                ended.push_back(it->second);
                it = contacts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The nearest enabled Rigidbody of an active object on `o` or its ancestors.
    BodyRec* owner_of(const Object& o) const {
        for (const Object* p = &o; p; p = p->parent())
            for (Rigidbody* rb : p->get_all<Rigidbody>())
                if (rb->active_and_enabled())
                    if (auto it = body_index.find(rb); it != body_index.end()) return it->second;
        return nullptr;
    }

    // Mirroring ----------------------------------------------------------------------------------

    void sync() {
        for (auto& b : bodies) {
            b->want_live = b->comp->active_and_enabled();
            b->want_parts.clear();
        }
        for (auto& c : colliders) {
            c->want_live = c->comp->active_and_enabled();
            c->want_owner = c->want_live ? owner_of(c->comp->object()) : nullptr;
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
        for (auto& b : bodies) sync_body(*b);
        for (auto& c : colliders)
            if (c->want_live && (c->comp->trigger || !c->want_owner)) sync_own_object(*c);
    }

    void sync_body(BodyRec& b) {
        Rigidbody& rb = *b.comp;
        if (!b.want_live) {
            if (b.in_world) {
                dyn.removeRigidBody(b.body.get());
                b.in_world = false;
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
            parts.push_back({c->seq, cb::scale(half_extents(cb::scale(f.scale, c->comp->size)), abs3(lossy)),
                             cb::scale(centre - rb.center_of_mass, lossy), f.rotation});
        }
        const float mass = std::max(rb.mass, 0.001f);
        const bool changed = !b.in_world || b.force_rebuild || parts != b.built || mass != b.mass ||
                             rb.kinematic != b.kinematic || rb.use_gravity != b.gravity || rb.center_of_mass != b.com;
        const Vec3 position = o.position();
        const Quat rotation = o.rotation();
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
            b.body->setWorldTransform(pose);
            if (position != b.written_position || rotation != b.written_rotation) dyn.updateSingleAabb(b.body.get());
        } else if (position != b.written_position || rotation != b.written_rotation) {
            // Moved by its transform: a teleport that keeps the velocity.
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            dyn.updateSingleAabb(b.body.get());
        }
        b.written_position = position;
        b.written_rotation = rotation;
        b.body->setDamping(std::max(rb.linear_damping, 0.0f), std::max(rb.angular_damping, 0.0f));
        if (!rb.kinematic) {
            if (rb.velocity_dirty_) {
                b.body->setLinearVelocity(to_bt(rb.velocity_));
                b.body->setAngularVelocity(to_bt(rb.angular_velocity_));
            }
            if (rb.pending_force_ != Vec3::zero()) b.body->applyCentralForce(to_bt(rb.pending_force_));
        }
        rb.velocity_dirty_ = false;
        rb.pending_force_ = {};
    }

    void rebuild_body(BodyRec& b, std::vector<BodyRec::Part> parts, float mass, const btTransform& pose) {
        Rigidbody& rb = *b.comp;
        const bool was_in_world = b.in_world;
        const bool kinematic_changed = was_in_world && rb.kinematic != b.kinematic;
        if (was_in_world) dyn.removeRigidBody(b.body.get());
        for (ColliderRec* old : b.parts)
            if (old && old->owner == &b) {
                old->in_world = false;
                old->owner = nullptr;
                old->child_index = -1;
            }
        auto shape = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        std::vector<std::unique_ptr<btBoxShape>> boxes;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            boxes.push_back(std::make_unique<btBoxShape>(to_bt(parts[i].half)));
            shape->addChildShape(bt::pose(parts[i].position, parts[i].rotation), boxes.back().get());
            ColliderRec* c = b.want_parts[i];
            c->in_world = true;
            c->owner = &b;
            c->trigger = false;
            c->child_index = static_cast<int>(i);
        }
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
                inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a point mass the size of a metre box
            }
        }
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : mass, nullptr, shape.get(), inertia);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserIndex(kBodyTag);
            b.body->setUserPointer(&b);
        } else {
            b.body->setCollisionShape(shape.get());
            b.body->setMassProps(b.kinematic ? 0 : mass, inertia);
        }
        b.shape = std::move(shape);  // the old shape and boxes go only now, after the switch
        b.boxes = std::move(boxes);

        int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        int body_flags = b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        if (!b.gravity) body_flags |= BT_DISABLE_WORLD_GRAVITY;
        b.body->setFlags(body_flags);
        if (!b.gravity || b.kinematic) b.body->setGravity(btVector3(0, 0, 0));
        b.body->updateInertiaTensor();

        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        if (!was_in_world || kinematic_changed || b.kinematic) {
            // Appearing, or switching between kinematic and dynamic: at rest (a held bus is let go still).
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        dyn.addRigidBody(b.body.get());
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.in_world = true;
    }

    void sync_own_object(ColliderRec& c) {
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
            c.object.reset();
            c.box.reset();
        }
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
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            c.object->setCollisionFlags(flags);
            c.object->setFriction(c.comp->friction);
            c.object->setWorldTransform(bt::pose(position, rotation));
            c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
            dyn.addCollisionObject(c.object.get());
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

    // Stepping -----------------------------------------------------------------------------------

    void step(double dt) {
        ++steps;
        for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->before_sync(dt);
        sync();
        for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->before_step(dt);
        for (auto& b : bodies)
            if (b->in_world) b->step_velocity = from_bt(b->body->getLinearVelocity());
        const auto step_length = static_cast<btScalar>(dt);
        dyn.stepSimulation(step_length, 0, step_length);
        write_back();
        for (PhysicsStepHook* h : std::vector<PhysicsStepHook*>(hooks)) h->after_step(dt);
        deliver(collect_events());
    }

    void write_back() {
        for (auto& b : bodies) {
            if (!b->in_world) continue;
            Rigidbody& rb = *b->comp;
            const btRigidBody& body = *b->body;
            rb.velocity_ = from_bt(body.getLinearVelocity());
            rb.angular_velocity_ = from_bt(body.getAngularVelocity());
            if (b->kinematic) continue;
            Object& o = rb.object();
            const btTransform& t = body.getWorldTransform();
            const Quat rotation = from_bt(t.getRotation());
            o.set_rotation(rotation);
            o.set_position(from_bt(t.getOrigin()) - o.rotation() * cb::scale(o.lossy_scale(), b->com));
            b->written_position = o.position();
            b->written_rotation = o.rotation();
        }
    }

    // The collider a contact point belongs to.
    static ColliderRec* resolve(const btCollisionObject* o, int index) {
        if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRec*>(o->getUserPointer());
        if (o->getUserIndex() != kBodyTag) return nullptr;
        const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        if (index < 0) index = 0;  // a body of one part reports no part
        if (static_cast<std::size_t>(index) >= b->parts.size()) return nullptr;
        return b->parts[static_cast<std::size_t>(index)];
    }

    std::vector<Event> collect_events() {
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
                if (a->seq > b->seq) std::swap(a, b);
                const ContactKey key{a->seq, b->seq};
                if (pt.getDistance() > kTouchDistance && !contacts.contains(key)) continue;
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
        contacts = std::move(now);
        return events;
    }

    // The objects told about a collider's contacts: its own, and its body's when that differs.
    std::pair<Object*, Object*> receivers(const ColliderRec& c) const {
        Object* own = &c.comp->object();
        const BodyRec* b = c.owner ? c.owner : owner_of(*own);
        Object* body = b ? &b->comp->object() : nullptr;
        return {own, body == own ? nullptr : body};
    }

    // How fast a collider was moving as the step that made a contact began.
    static Vec3 velocity_of(const ColliderRec& c) {
        const BodyRec* b = c.owner;
        return b && b->in_world ? b->step_velocity : Vec3{};
    }

    void tell(EventKind kind, const ColliderRec& self, ColliderRec& other, Vec3 point) {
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
                    const Collision hit{&other.comp->object(), other.comp, point,
                                        velocity_of(other) - velocity_of(self)};
                    world.send_collision_enter(*o, hit);
                    break;
                }
            }
        }
    }

    void deliver(const std::vector<Event>& events) {
        for (const Event& e : events) {
            tell(e.kind, *e.contact.a, *e.contact.b, e.contact.point);
            tell(e.kind, *e.contact.b, *e.contact.a, e.contact.point);
        }
    }

    // Rays -----------------------------------------------------------------------------------------

    struct RayCandidate {
        ColliderRec* collider = nullptr;
        const btCollisionObject* object = nullptr;
        double distance = 0;
        btVector3 normal;
    };

    // Tests the colliders of one Bullet object against the ray; keeps the nearest in `best`.
    static void test_object(const btCollisionObject* o, const btVector3& origin, const btVector3& dir, double length,
                            bool solid_only, const btCollisionObject* ignore, std::optional<RayCandidate>& best) {
        if (o == ignore) return;
        auto consider = [&](ColliderRec* c, const btTransform& box, const btVector3& half) {
            if (!c) return;
            auto entry = bt::ray_box(origin, dir, length, box, half);
            if (!entry) return;
            if (best && (entry->distance > best->distance ||
                         (entry->distance == best->distance && c->seq > best->collider->seq)))
                return;
            best = RayCandidate{c, o, entry->distance, entry->normal};
        };
        if (o->getUserIndex() == kColliderTag) {
            auto* c = static_cast<ColliderRec*>(o->getUserPointer());
            if (solid_only && (c->trigger || (ignore && c->owner && c->owner->body.get() == ignore))) return;
            consider(c, o->getWorldTransform(), to_bt(c->half));
        } else if (o->getUserIndex() == kBodyTag) {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            for (std::size_t i = 0; i < b->parts.size(); ++i)
                consider(b->parts[i], o->getWorldTransform() * b->shape->getChildTransform(static_cast<int>(i)),
                         to_bt(b->built[i].half));
        }
    }

    std::optional<RayCandidate> cast(const btVector3& origin, const btVector3& dir, double length, bool solid_only,
                                     const btCollisionObject* ignore) const {
        struct Callback final : btBroadphaseRayCallback {
            const btVector3* origin = nullptr;
            const btVector3* dir = nullptr;
            double length = 0;
            bool solid_only = false;
            const btCollisionObject* ignore = nullptr;
            std::optional<RayCandidate> best;
            bool process(const btBroadphaseProxy* proxy) override {
                test_object(static_cast<const btCollisionObject*>(proxy->m_clientObject), *origin, *dir, length,
                            solid_only, ignore, best);
                return true;
            }
        } cb;
        cb.origin = &origin;
        cb.dir = &dir;
        cb.length = length;
        cb.solid_only = solid_only;
        cb.ignore = ignore;
        for (int i = 0; i < 3; ++i) {
            cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
        }
        cb.m_lambda_max = static_cast<btScalar>(length);
        const btVector3 to = origin + dir * static_cast<btScalar>(length);
        const_cast<btDbvtBroadphase&>(broadphase).rayTest(origin, to, cb);
        return cb.best;
    }

    std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance) {
        sync();
        const Vec3 dir = direction.normalized();
        if (dir == Vec3::zero() || !finite(origin) || !(max_distance > 0)) return std::nullopt;
        double length = max_distance;
        if (!std::isfinite(length)) {
            // Unlimited: as far as the farthest corner of everything there is.
            btVector3 lo;
            btVector3 hi;
            broadphase.getBroadphaseAabb(lo, hi);
            const btVector3 o = to_bt(origin);
            double far = 0;
            for (int corner = 0; corner < 8; ++corner) {
                const btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                                  (corner & 4) ? hi.z() : lo.z());
                far = std::max(far, static_cast<double>((p - o).length()));
            }
            length = std::min(far + 1.0, 1e7);
        }
        const auto hit = cast(to_bt(origin), to_bt(dir), length, false, nullptr);
        if (!hit) return std::nullopt;
        const auto d = static_cast<float>(hit->distance);
        return RayHit{hit->collider->comp, &hit->collider->comp->object(), origin + dir * d, from_bt(hit->normal), d};
    }

    std::optional<SolidHit> cast_solid(Vec3 from, Vec3 to, const btCollisionObject* ignore) const {
        const Vec3 seg = to - from;
        const float len = seg.length();
        if (!(len > 0)) return std::nullopt;
        const Vec3 dir = seg / len;
        const auto hit = cast(to_bt(from), to_bt(dir), len, true, ignore);
        if (!hit) return std::nullopt;
        const auto d = static_cast<float>(hit->distance);
        return SolidHit{hit->object, d / len, from + dir * d, from_bt(hit->normal)};
    }
};

// ---------------------------------------------------------------------------------------------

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
    if (std::find(impl_->hooks.begin(), impl_->hooks.end(), &hook) == impl_->hooks.end()) impl_->hooks.push_back(&hook);
}
void PhysicsSystem::remove_hook(PhysicsStepHook& hook) { std::erase(impl_->hooks, &hook); }
void PhysicsSystem::sync() { impl_->sync(); }

btRigidBody* PhysicsSystem::body(const Rigidbody& rigidbody) const {
    auto it = impl_->body_index.find(&rigidbody);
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
    if (auto* existing = s.find_system<PhysicsSystem>()) return *existing;
    auto system = std::make_unique<PhysicsSystem>(world);
    PhysicsSystem& ref = *system;
    s.add_system(std::move(system));
    s.physics = &ref;
    for (Object* o : world.objects())
        for (const auto& c : o->components()) ref.component_added(*c);
    return ref;
}

PhysicsSystem* find_physics(World& world) { return internals(world).find_system<PhysicsSystem>(); }

}  // namespace cb::runtime
