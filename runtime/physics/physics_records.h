// The physics system's own records: what each Rigidbody and BoxCollider is in the Bullet world,
// the contacts between steps, and the system's state. Shared by the system's files (mirroring,
// contacts and events, queries); nothing outside runtime/physics includes it.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/assert.h"
#include "runtime/physics/bullet_math.h"
#include "runtime/physics/physics_system.h"

namespace cb::detail {
// The physics system's way to a Rigidbody's motion (its velocities and what was asked of it).
struct PhysicsBooks {
    static BodyMotion& motion(Rigidbody& rb) { return rb.motion_; }
    static const BodyMotion& motion(const Rigidbody& rb) { return rb.motion_; }
};
}  // namespace cb::detail

namespace cb::runtime {

namespace physics_detail {

inline constexpr int kBodyTag = 1;      // btCollisionObject user index of a body (its pointer: BodyRec)
inline constexpr int kColliderTag = 2;  // of a collider's own object (its pointer: ColliderRec)
inline constexpr float kMinHalfExtent = 0.001f;
// A pair starts to touch when a contact point is this deep or deeper (metres, negative is
// penetration); it stays touching while Bullet keeps any contact point for it, that is until the
// two are apart by its contact breaking threshold. The gap between the two keeps resting
// contacts from flickering.
inline constexpr float kTouchDistance = 0.001f;
inline constexpr float kGravity = -9.81f;

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline Vec3 abs3(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
inline Vec3 half_extents(Vec3 size) {
    const Vec3 h = abs3(size) * 0.5f;
    return {std::max(h.x, kMinHalfExtent), std::max(h.y, kMinHalfExtent), std::max(h.z, kMinHalfExtent)};
}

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
    // The component as it was last mirrored.
    Vec3 seen_center{};
    Vec3 seen_size{};
    bool seen_trigger = false;
    std::uint64_t seen_pose = 0;  // of its object's chain (see chain_version)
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
    // A kinematic body far from everything it could meet is parked: out of Bullet's world (so
    // its moves cost no broadphase work), its box kept here for the ray casts and its velocity
    // worked out as Bullet would. It goes back, with its proxy's old id, before it can meet anything.
    bool parked = false;
    int pairs = 0;     // broadphase pairs it is in now (counted by PairCounter)
    int proxy_id = 0;  // its broadphase proxy's id while parked
    btVector3 bounds_min{0, 0, 0};
    btVector3 bounds_max{0, 0, 0};
    // The component as it was last mirrored.
    struct Seen {
        std::uint64_t pose = 0;  // of its object's chain and its parts' chains
        float mass = 0;
        bool kinematic = false;
        bool use_gravity = false;
        Vec3 center_of_mass{};
        float linear_damping = 0;
        float angular_damping = 0;
    } seen;
};

// Which pairs Bullet looks at: the rules of platform/physics.h.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Counts each body's broadphase pairs as Bullet adds and removes them, so that only a body in
// no pair is parked (taking one out of the world would end its pairs earlier than Bullet does).
struct PairCounter final : btOverlappingPairCallback {
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
};

// Parking: a kinematic body is parked once its bounds are this far (metres) from every dynamic
// body and trigger, and back in the world once one comes within the smaller distance, which
// nothing crosses in one step (a bus at 110 km/h moves 0.6 m a step).
inline constexpr float kParkDistance = 6.0f;
inline constexpr float kWakeDistance = 4.0f;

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

}  // namespace physics_detail

struct PhysicsSystem::Impl {
    using BodyRec = physics_detail::BodyRec;
    using ColliderRec = physics_detail::ColliderRec;
    using Contact = physics_detail::Contact;
    using ContactKey = physics_detail::ContactKey;
    using Event = physics_detail::Event;
    using EventKind = physics_detail::EventKind;

    explicit Impl(World& w) : world(w) {
        dyn.setGravity(btVector3(0, physics_detail::kGravity, 0));
        dyn.getPairCache()->setOverlapFilterCallback(&filter);
        dyn.getPairCache()->setInternalGhostPairCallback(&pair_counter);
        // Static colliders sleep and are updated only when they move.
        dyn.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        // Bullet's world must not outlive nor reach into freed objects: take every one out first.
        for (auto& c : colliders)
            if (c->object) dyn.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b->in_world && !b->parked) dyn.removeRigidBody(b->body.get());
    }

    // Pools for a few hundred contact manifolds and pair algorithms (Bullet takes more from the
    // heap when they run out): the default of 4096 each costs a start-up 4 MB written before the
    // first frame, for scenes that hold a few dozen.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    World& world;
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    physics_detail::PairCounter pair_counter;  // outlives the broadphase that calls it
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    physics_detail::PairFilter filter;

    std::vector<std::unique_ptr<BodyRec>> bodies;                       // in sequence order
    std::vector<std::unique_ptr<ColliderRec>> colliders;                // in sequence order
    std::unordered_map<const Component*, BodyRec*> body_index;          // lookups only, never walked
    std::unordered_map<const Component*, ColliderRec*> collider_index;  // lookups only, never walked
    std::uint64_t next_seq = 1;
    std::map<ContactKey, Contact> contacts;  // touching after the last step
    std::vector<Contact> ended;              // cut by a collider leaving the simulation: exits due
    std::vector<PhysicsStepHook*> hooks;
    std::uint64_t steps = 0;
    bool parking = true;                  // far kinematic bodies leave Bullet's world
    std::vector<ColliderRec*> triggers;   // every trigger record, as of the last structure change
    std::vector<ColliderRec*> moved_own;  // sync's list of the colliders without a body that changed
    std::vector<btVector3> reach;         // scratch: the bounds of what a body could meet, min and max
    bool synced_once = false;
    std::uint64_t synced_structure = 0;  // the world's structure version at the last sync

    // Components ------------------------------------------------------------------------------

    void added(Component& c);

    void removed(Component& c);

    // Takes a collider out of the simulation. With `end_contacts`, its contacts end with exits.
    void take_out(ColliderRec& c, bool end_contacts);

    // The nearest enabled Rigidbody of an active object on `o` or its ancestors.
    BodyRec* owner_of(const Object& o) const;

    // Mirroring ----------------------------------------------------------------------------------

    // Everything that decides which colliders and bodies take part and how they are joined is
    // looked at again only when the world's structure changed (or a collider became or stopped
    // being a trigger); otherwise only the records whose poses, fields or pending velocities and
    // forces changed since they were last mirrored are mirrored again.
    void sync();
    // Looks at every record again, as after a structure change.
    void sync_all();

    void sync_body(BodyRec& b);

    void rebuild_body(BodyRec& b, std::vector<BodyRec::Part> parts, float mass, const btTransform& pose);

    void sync_own_object(ColliderRec& c);

    // Takes a body out of Bullet's world, parked or not.
    void leave_world(BodyRec& b);
    // Parks the kinematic bodies far from every dynamic body and trigger, and brings back those
    // that something has come near. Once a step, after the sync.
    void park_far_bodies();
    // What Bullet does for a kinematic body as a step begins, for the parked ones.
    void move_parked(double dt);
    // A parked body's bounds, from its pose.
    static void park_bounds(BodyRec& b);

    // Stepping -----------------------------------------------------------------------------------

    void step(double dt);

    void write_back();

    // The collider a contact point belongs to.
    static ColliderRec* resolve(const btCollisionObject* o, int index);

    std::vector<Event> collect_events();

    // The objects told about a collider's contacts: its own, and its body's when that differs.
    std::pair<Object*, Object*> receivers(const ColliderRec& c) const;

    // How fast a collider was moving as the step that made a contact began.
    static Vec3 velocity_of(const ColliderRec& c);

    void tell(EventKind kind, const ColliderRec& self, ColliderRec& other, Vec3 point);

    void deliver(const std::vector<Event>& events);

    // Rays -----------------------------------------------------------------------------------------

    struct RayCandidate {
        ColliderRec* collider = nullptr;
        const btCollisionObject* object = nullptr;
        double distance = 0;
        btVector3 normal;
    };

    // Tests the colliders of one Bullet object against the ray; keeps the nearest in `best`.
    static void test_object(const btCollisionObject* o, const btVector3& origin, const btVector3& dir, double length,
                            bool solid_only, const btCollisionObject* ignore, std::optional<RayCandidate>& best);

    // Tests the parked bodies whose bounds the segment's bounds meet.
    void test_parked(const btVector3& origin, const btVector3& dir, double length, bool solid_only,
                     const btCollisionObject* ignore, std::optional<RayCandidate>& best) const;

    std::optional<RayCandidate> cast(const btVector3& origin, const btVector3& dir, double length, bool solid_only,
                                     const btCollisionObject* ignore) const;

    std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance);

    std::optional<SolidHit> cast_solid(Vec3 from, Vec3 to, const btCollisionObject* ignore) const;
};

}  // namespace cb::runtime
