// Queries: ray casts for the game and solid segment casts for the wheel rays.
#include "runtime/physics/physics_records.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;
using namespace physics_detail;

// Tests the colliders of one Bullet object against the ray; keeps the nearest in `best`.
void PhysicsSystem::Impl::test_object(const btCollisionObject* o, const btVector3& origin, const btVector3& dir,
                                      double length, bool solid_only, const btCollisionObject* ignore,
                                      std::optional<RayCandidate>& best) {
    if (o == ignore) return;
    // Runs the exact box test for one collider and replaces `best` only when the new hit wins.
    auto consider = [&](ColliderRec* c, const btTransform& box, const btVector3& half) {
        if (!c) return;
        auto entry = bt::ray_box(origin, dir, length, box, half);
        if (!entry) return;
        // At equal distance the lower seq wins, so the result does not depend on the order in
        // which objects are visited.
        if (best &&
            (entry->distance > best->distance || (entry->distance == best->distance && c->seq > best->collider->seq)))
            return;
        best = RayCandidate{c, o, entry->distance, entry->normal};
    };
    if (o->getUserIndex() == kColliderTag) {
        auto* c = static_cast<ColliderRec*>(o->getUserPointer());
        // When a body is ignored, solid boxes that name it as owner are passed over too.
        if (solid_only && (c->trigger || (ignore && c->owner && c->owner->body.get() == ignore))) return;
        consider(c, o->getWorldTransform(), to_bt(c->half));
    } else if (o->getUserIndex() == kBodyTag) {
        const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        // A part's world box is the body's pose times the child's. The extents come from `built`,
        // which is in the same order; null slots are dropped by `consider`.
        for (std::size_t i = 0; i < b->parts.size(); ++i)
            consider(b->parts[i], o->getWorldTransform() * b->shape->getChildTransform(static_cast<int>(i)),
                     to_bt(b->built[i].half));
    }
}

// Parked bodies are not in the broadphase, so they are searched one by one, with their stored
// bounds as a first sieve.
void PhysicsSystem::Impl::test_parked(const btVector3& origin, const btVector3& dir, double length, bool solid_only,
                                      const btCollisionObject* ignore, std::optional<RayCandidate>& best) const {
    const btVector3 end = origin + dir * static_cast<btScalar>(length);
    // The box around the whole segment. For a slanted ray it is much larger than the ray itself,
    // so passing this test only means that the exact one is worth doing.
    btVector3 lo = origin;
    btVector3 hi = origin;
    lo.setMin(end);
    hi.setMax(end);
    for (const auto& b : bodies)
        if (b->parked && TestAabbAgainstAabb2(b->bounds_min, b->bounds_max, lo, hi))
            test_object(b->body.get(), origin, dir, length, solid_only, ignore, best);
}

// Finds the nearest collider along a unit direction, first through the broadphase and then among
// the parked bodies. `dir` must have length 1, because hit distances are measured in multiples of
// it.
std::optional<PhysicsSystem::Impl::RayCandidate> PhysicsSystem::Impl::cast(const btVector3& origin,
                                                                           const btVector3& dir, double length,
                                                                           bool solid_only,
                                                                           const btCollisionObject* ignore) const {
    struct Callback final : btBroadphaseRayCallback {
        const btVector3* origin = nullptr;
        const btVector3* dir = nullptr;
        double length = 0;
        bool solid_only = false;
        const btCollisionObject* ignore = nullptr;
        std::optional<RayCandidate> best;
        bool process(const btBroadphaseProxy* proxy) override {
            test_object(static_cast<const btCollisionObject*>(proxy->m_clientObject), *origin, *dir, length, solid_only,
                        ignore, best);
            // The search goes on after a hit: the proxy met first need not hold the nearest box.
            return true;
        }
    } cb;
    cb.origin = &origin;
    cb.dir = &dir;
    cb.length = length;
    cb.solid_only = solid_only;
    cb.ignore = ignore;
    for (int i = 0; i < 3; ++i) {
        // A zero component would divide by zero, so a huge number stands in for its inverse. The
        // sign picks the near side of a box on that axis: -0.5 gives -2 and sign 1, 0.5 gives 2
        // and sign 0.
        cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = static_cast<btScalar>(length);
    const btVector3 to = origin + dir * static_cast<btScalar>(length);
    // rayTest is not const in Bullet's interface, hence the cast in a const method.
    const_cast<btDbvtBroadphase&>(broadphase).rayTest(origin, to, cb);
    // Continues with the broadphase's best hit, so a parked body wins only if it is nearer, or
    // equally near with a lower seq.
    test_parked(origin, dir, length, solid_only, ignore, cb.best);
    return cb.best;
}

// Syncs first, so the ray sees transforms and components changed since the last step.
std::optional<RayHit> PhysicsSystem::Impl::ray_cast(Vec3 origin, Vec3 direction, float max_distance) {
    sync();
    const Vec3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is turned away along with zero and
    // negative ones.
    if (dir == Vec3::zero() || !finite(origin) || !(max_distance > 0)) return std::nullopt;
    double length = max_distance;
    if (!std::isfinite(length)) {
        // Unlimited: as far as the farthest corner of everything there is.
        btVector3 lo;
        btVector3 hi;
        broadphase.getBroadphaseAabb(lo, hi);
        // The broadphase bounds do not cover parked bodies, so those are added by hand.
        for (const auto& b : bodies)
            if (b->parked) {
                lo.setMin(b->bounds_min);
                hi.setMax(b->bounds_max);
            }
        const btVector3 o = to_bt(origin);
        double far = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of `corner` choose low or high per axis: corner 5, binary 101, is
            // high x, low y, high z.
            const btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                              (corner & 4) ? hi.z() : lo.z());
            far = std::max(far, static_cast<double>((p - o).length()));
        }
        // One unit extra keeps the farthest corner within the ray: 250 becomes 251. The cap bounds
        // the length when something is extremely far away.
        length = std::min(far + 1.0, 1e7);
    }
    const auto hit = cast(to_bt(origin), to_bt(dir), length, false, nullptr);
    if (!hit) return std::nullopt;
    const auto d = static_cast<float>(hit->distance);
    return RayHit{hit->collider->comp, &hit->collider->comp->object(), origin + dir * d, from_bt(hit->normal), d};
}

// Does not sync, so it sees the world as it was last mirrored. Triggers are left out.
std::optional<SolidHit> PhysicsSystem::Impl::cast_solid(Vec3 from, Vec3 to, const btCollisionObject* ignore) const {
    const Vec3 seg = to - from;
    const float len = seg.length();
    if (!(len > 0)) return std::nullopt;
    const Vec3 dir = seg / len;
    const auto hit = cast(to_bt(from), to_bt(dir), len, true, ignore);
    if (!hit) return std::nullopt;
    const auto d = static_cast<float>(hit->distance);
    // The second value is the fraction of the segment covered before the hit: 0.5 along a segment
    // of length 2 gives 0.25.
    return SolidHit{hit->object, d / len, from + dir * d, from_bt(hit->normal)};
}

}  // namespace cb::runtime
