// Small engine components whose state the runtime systems drive.
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "runtime/core/world_state.h"

namespace cb {

// Animator ----------------------------------------------------------------------------------
int Animator::get_integer(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
bool Animator::get_bool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::get_float(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
void Animator::set_ik_position(IkGoal goal, Vec3 position) { ik_[static_cast<int>(goal)].position = position; }
void Animator::set_ik_rotation(IkGoal goal, Quat rotation) { ik_[static_cast<int>(goal)].rotation = rotation; }
void Animator::set_ik_position_weight(IkGoal goal, float weight) {
    ik_[static_cast<int>(goal)].position_weight = weight;
}
void Animator::set_ik_rotation_weight(IkGoal goal, float weight) {
    ik_[static_cast<int>(goal)].rotation_weight = weight;
}

// Navigation agent: the navigation system plans the path the agent asks for, at once when it is
// installed; without one the request waits for a system to pick it up.
bool NavAgent::set_destination(Vec3 target) {
    destination_ = target;
    wants_path_ = true;
    if (auto* planner = runtime::internals(world()).find_system<detail::NavPlanner>()) return planner->plan(*this);
    return true;
}
void NavAgent::reset_path() {
    has_path_ = false;
    wants_path_ = false;
    corners_.clear();
    desired_velocity_ = {};
    remaining_distance_ = std::numeric_limits<float>::infinity();
}
void NavAgent::warp(Vec3 position) {
    object().set_position(position);
    next_position_ = position;
    position_set_ = true;
    warped_ = true;
}

// Colliders ---------------------------------------------------------------------------------
Vec3 BoxCollider::world_center() const { return object().transform_point(center); }

}  // namespace cb
