// Agents: planning a path on request and stepping along it once a frame.
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "platform/log.h"
#include "runtime/navigation/navigation_world.h"

namespace cb::nav {

namespace {
// The most polygons one agent's corridor can hold; init() sets aside room for them in every slot.
constexpr int kMaxCorridor = 2048;
constexpr float kArrived = 1e-3f;  // metres of slack when comparing with the stopping distance
constexpr float kMoved = 1e-4f;    // metres: closer than this counts as the same position

bool same_place(Vec3 a, Vec3 b) { return (a - b).length_squared() < kMoved * kMoved; }
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
Vec3 from(const float* p) { return {p[0], p[1], p[2]}; }
}  // namespace

AgentSlot::AgentSlot(NavAgent& a) : agent(&a), corridor(std::make_unique<dtPathCorridor>()) {
    corridor->init(kMaxCorridor);
}
AgentSlot::~AgentSlot() = default;

// Tells who moved the agent last by comparing with what the system left behind: last_next for the
// simulated position, written for the object's. If last_next is (0, 0, 0) and next_position now
// reads (1, 0, 0), someone set it, and it is returned even if the object has moved too.
Vec3 NavigationSystem::current_position(AgentSlot& s) const {
    NavAgent& a = *s.agent;
    // set_next_position (or warp) since the last step wins; then a move of the object by
    // someone else; else the simulated position as the system left it.
    if (books(a).position_set && (!s.wrote || !same_place(books(a).next_position, s.last_next)))
        return books(a).next_position;
    if (!books(a).position_set || (a.update_position && s.wrote && !same_place(a.object().position(), s.written)))
        return a.object().position();
    return books(a).next_position;
}

void NavigationSystem::clear_path(NavAgent& a) {
    books(a).has_path = false;
    books(a).wants_path = false;
    books(a).path_partial = false;
    books(a).corners.clear();
    books(a).desired_velocity = {};
    books(a).velocity = {};
    books(a).remaining_distance = std::numeric_limits<float>::infinity();
}

// Drops the request along with the path, so step() does not plan again until wants_path is set
// anew. The warned flag is cleared only by a successful plan, so a run of failures logs one
// warning.
void NavigationSystem::fail(AgentSlot& s, const std::string& why) {
    clear_path(*s.agent);
    s.planned = false;
    if (s.warned) return;
    s.warned = true;
    world_.log().warning(s.agent->object().description() + ": " + why);
}

// Snaps both ends to the mesh, finds the polygons between them, loads these into the slot's
// corridor and publishes the result. Each failure goes through fail(), so the agent never keeps an
// old path after a refused request.
bool NavigationSystem::plan(NavAgent& a) {
    AgentSlot& s = slot(a);
    const Vec3 target = books(a).destination;
    if (!a.active_and_enabled()) {
        fail(s, "a disabled or inactive navigation agent cannot be given a destination");
        return false;
    }
    const NavMesh* m = mesh();
    if (!m) {
        fail(s, "no navigation mesh is baked in this scene");
        return false;
    }
    const Vec3 pos = current_position(s);
    // Asked again for the same place from where it stands: the path it has is still good.
    if (s.planned && books(a).has_path && s.generation == generation_ && !books(a).warped &&
        same_place(target, s.asked) && same_place(pos, s.last_next))
        return true;
    const auto start = m->nearest(pos, kNearExtents);
    if (!start) {
        fail(s, "the navigation agent is not near the navigation mesh");
        return false;
    }
    const auto end = m->nearest(target, kNearExtents);
    if (!end) {
        fail(s, "the destination is not near the navigation mesh");
        return false;
    }
    bool partial = false;
    Vec3 reached{};
    const auto polys = m->find_corridor(*start, *end, partial, reached);
    if (polys.empty()) {
        fail(s, "no path to the destination was found");
        return false;
    }
    const float p[3] = {start->point.x, start->point.y, start->point.z};
    // The corridor's target is the point find_corridor() reports as reached, which on a partial
    // path can differ from the one asked for.
    const float t[3] = {reached.x, reached.y, reached.z};
    // The order matters: reset() sets the position and a one-polygon path, then setCorridor()
    // replaces the target and the polygons but leaves the position.
    s.corridor->reset(start->poly, p);
    s.corridor->setCorridor(t, polys.data(), static_cast<int>(polys.size()));
    // Recorded so that a change of generation_ forces a new plan instead of reusing these
    // polygons.
    s.generation = generation_;
    s.asked = target;
    s.planned = true;
    s.warned = false;
    books(a).destination = target;
    books(a).wants_path = true;
    books(a).has_path = true;
    books(a).path_partial = partial;
    books(a).warped = false;
    books(a).next_position = start->point;
    books(a).position_set = true;
    // Matches the snapped start, so the next step() does not take the snap for a move and plan
    // again.
    s.last_next = books(a).next_position;
    publish(s);
    return true;
}

// Works out corners, remaining distance and desired velocity from the corridor as it stands. It
// runs after a plan and after each step along the path, so these values follow the corridor's
// position.
void NavigationSystem::publish(AgentSlot& s) {
    NavAgent& a = *s.agent;
    const NavMesh* m = mesh_.get();
    const Vec3 pos = from(s.corridor->getPos());
    books(a).corners =
        m->straight_path(pos, from(s.corridor->getTarget()), s.corridor->getPath(), s.corridor->getPathCount());
    if (books(a).corners.empty()) books(a).corners = {pos, from(s.corridor->getTarget())};
    float remaining = 0;
    for (std::size_t i = 1; i < books(a).corners.size(); ++i)
        remaining += distance(books(a).corners[i - 1], books(a).corners[i]);
    books(a).remaining_distance = remaining;
    const float left = remaining - a.stopping_distance;
    if (left <= kArrived || books(a).corners.size() < 2) {
        // Within a millimetre of the stopping distance counts as there.
        books(a).remaining_distance = std::min(remaining, a.stopping_distance);
        books(a).desired_velocity = {};
        return;
    }
    Vec3 dir{};
    // Corner 0 is the start of the path, so the search begins at 1 and goes on while a corner
    // gives no direction.
    for (std::size_t i = 1; i < books(a).corners.size() && dir.length_squared() == 0; ++i)
        dir = (books(a).corners[i] - pos).normalized();
    // Slow down so as to come to rest at the stopping distance.
    const float speed = std::min(a.speed, std::sqrt(2.0f * std::max(a.acceleration, 0.01f) * left));
    books(a).desired_velocity = dir * speed;
}

void NavigationSystem::turn(NavAgent& a, Vec3 velocity, float dt) const {
    const Vec3 v = flat(velocity);
    if (v.length_squared() < 1e-6f) return;
    Object& o = a.object();
    const Vec3 f = flat(o.forward());
    const float have = f.length_squared() > 1e-8f ? std::atan2(f.x, f.z) * kRadToDeg : 0.0f;
    const float want = std::atan2(v.x, v.z) * kRadToDeg;
    // Brings the difference into -180 to 180 so the agent turns the short way: from 170 to -170
    // degrees the raw difference is -340, which becomes 20.
    float delta = std::remainder(want - have, 360.0f);
    const float most = a.angular_speed * dt;
    delta = std::clamp(delta, -most, most);
    // Multiplying from the left turns about the world's up axis, so any tilt of the object is
    // kept.
    o.set_rotation(Quat::angle_axis(delta, Vec3::up()) * o.rotation());
}

void NavigationSystem::after_frame_calls(World& world) {
    const float dt = world.frame_time();
    // Index loop: a plan may add a slot for an agent the system had not seen.
    for (std::size_t i = 0; i < agents_.size(); ++i) step(*agents_[i], dt);
}

// One frame for one agent: settle where it stands, plan again if needed, change the velocity, move
// the corridor, publish, then write the object. The velocity aims at what the previous publish()
// left, so the slowdown lags the position by one step.
void NavigationSystem::step(AgentSlot& s, float dt) {
    NavAgent& a = *s.agent;
    if (!a.active_and_enabled()) {
        if (books(a).has_path || books(a).wants_path) clear_path(a);
        s.planned = false;
        return;
    }
    const Vec3 pos = current_position(s);
    const bool moved = !books(a).position_set || books(a).warped || !same_place(pos, s.last_next);
    books(a).warped = false;
    if (books(a).wants_path && (moved || !s.planned || s.generation != generation_)) {
        // plan() works out the position for itself through current_position(), so the one found
        // here is stored first for it to pick up.
        books(a).next_position = pos;
        books(a).position_set = true;
        if (!plan(a)) return;
    } else if (moved) {
        books(a).next_position = pos;
        books(a).position_set = true;
    }
    s.last_next = books(a).next_position;
    if (!books(a).has_path || !s.planned) {
        books(a).velocity = {};
        books(a).desired_velocity = {};
        return;
    }

    // Accelerate toward the desired velocity, then move along the mesh.
    const Vec3 dv = books(a).desired_velocity - books(a).velocity;
    // The velocity changes by at most this much in a frame: 8 m/s² over 0.05 s gives 0.4 m/s. A
    // smaller gap is closed exactly, which avoids swinging around the desired value.
    const float most = a.acceleration * dt;
    books(a).velocity = dv.length() <= most ? books(a).desired_velocity : books(a).velocity + dv.normalized() * most;
    float step_len = books(a).velocity.length() * dt;
    if (step_len > 0) {
        // Never past the point where the stopping distance is reached.
        step_len = std::min(step_len, std::max(0.0f, books(a).remaining_distance - a.stopping_distance));
        const Vec3 npos = books(a).next_position + books(a).velocity.normalized() * step_len;
        const float p[3] = {npos.x, npos.y, npos.z};
        // The move slides along the mesh surface and may stop short of npos at an edge, so the
        // position is read back from the corridor below.
        s.corridor->movePosition(p, &mesh_->query(), &mesh_->filter());
    }
    publish(s);
    if (books(a).desired_velocity.length_squared() == 0 &&
        books(a).remaining_distance <= a.stopping_distance + kArrived)
        books(a).velocity = {};  // arrived: at rest
    books(a).next_position = from(s.corridor->getPos());
    s.last_next = books(a).next_position;
    if (a.update_position) {
        a.object().set_position(books(a).next_position);
        // Read back from the object, not copied from next_position, so that current_position()
        // compares like with like and does not mistake rounding for a move.
        s.written = a.object().position();
        s.wrote = true;
    }
    if (a.update_rotation) turn(a, books(a).velocity, dt);
}

}  // namespace cb::nav
