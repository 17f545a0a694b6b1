// The navigation agent's own calls: the navigation system plans the path the agent asks for, at
// once when it is installed; without one the request waits for a system to pick it up.
#include <limits>

#include "platform/navigation.h"
#include "runtime/core/world_state.h"

namespace cb {

bool NavAgent::set_destination(Vec3 target) {
    state_.destination = target;
    state_.wants_path = true;
    if (auto* planner = runtime::find_system<detail::NavPlanner>(world())) return planner->plan(*this);
    return true;
}
void NavAgent::reset_path() {
    state_.has_path = false;
    state_.wants_path = false;
    state_.corners.clear();
    state_.desired_velocity = {};
    state_.remaining_distance = std::numeric_limits<float>::infinity();
}
void NavAgent::warp(Vec3 position) {
    object().set_position(position);
    state_.next_position = position;
    state_.position_set = true;
    state_.warped = true;
}

}  // namespace cb
