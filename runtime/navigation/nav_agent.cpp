// The navigation agent's own calls: the navigation system plans the path the agent asks for, at
// once when it is installed; without one the request waits for a system to pick it up.
#include <limits>

#include "platform/navigation.h"
#include "runtime/core/world_state.h"

namespace cb {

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

}  // namespace cb
