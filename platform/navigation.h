// Navigation: agents walking the navigation mesh toward a destination.
//
// The mesh is built from the walkable surfaces of the scene (NavSurface). The runtime bakes it
// at the end of the frame in which surfaces were added or removed (so a scene load leaves the
// mesh ready for the new scene's first frame), or at the first query that needs it, whichever
// comes first. Surfaces are static: after moving one, ask the runtime for a new bake.
#pragma once

#include <limits>
#include <vector>

#include "platform/core.h"

namespace cb {

// A box in its object's space whose top face is walkable ground: a road, a pavement, a
// terminal. With `walkable` off the box instead cuts the ground out under its footprint,
// between its bottom and top (a building standing on a plaza).
class NavSurface : public Component {
    CB_COMPONENT(NavSurface)
public:
    Vec3 center{};       // in the object's local space
    Vec3 size{1, 1, 1};  // in the object's local space (scaled by the object's scale)
    bool walkable = true;
};

namespace detail {
struct NavBooks;

// What the navigation system keeps of an agent: its path and how it moves along it.
struct NavAgentState {
    bool has_path = false;
    bool wants_path = false;
    bool path_partial = false;
    Vec3 destination{};
    float remaining_distance = std::numeric_limits<float>::infinity();
    Vec3 desired_velocity{};
    Vec3 velocity{};
    Vec3 next_position{};
    bool position_set = false;  // next_position holds the simulated position (else: the object's)
    bool warped = false;
    std::vector<Vec3> corners;
};
}  // namespace detail

class NavAgent : public Component {
    CB_COMPONENT(NavAgent)
public:
    float speed = 1.5f;         // m/s
    float acceleration = 8;     // m/s^2
    float angular_speed = 120;  // degrees/s
    float radius = 0.3f;
    float height = 1.8f;
    float stopping_distance = 0.3f;  // the agent stops this far from its destination
    bool update_position = true;     // the agent moves its object
    bool update_rotation = true;     // the agent turns its object

    // Asks for a path to `target`; false when no mesh is near the agent or the target.
    // The path is planned at once from the agent's simulated position (next_position).
    bool set_destination(Vec3 target);
    void reset_path();
    [[nodiscard]] bool has_path() const { return state_.has_path; }
    // True when the destination cannot be reached and the path ends at the nearest point to it.
    [[nodiscard]] bool path_partial() const { return state_.has_path && state_.path_partial; }
    [[nodiscard]] Vec3 destination() const { return state_.destination; }
    // Distance left along the path, infinity while no path is known.
    [[nodiscard]] float remaining_distance() const { return state_.remaining_distance; }
    // The velocity the agent wants this frame, in m/s.
    [[nodiscard]] Vec3 desired_velocity() const { return state_.desired_velocity; }
    // The velocity the agent moved with in its latest step, in m/s.
    [[nodiscard]] Vec3 velocity() const { return state_.velocity; }
    // Where the agent's simulation stands (its object follows when update_position is set).
    [[nodiscard]] Vec3 next_position() const { return state_.next_position; }
    void set_next_position(Vec3 p) {
        state_.next_position = p;
        state_.position_set = true;
    }
    // The corners of the current path, from the agent's position to the destination.
    [[nodiscard]] const std::vector<Vec3>& path_corners() const { return state_.corners; }
    // Puts the agent at `position` at once.
    void warp(Vec3 position);

private:
    friend struct detail::NavBooks;  // the navigation system's access to what it keeps
    detail::NavAgentState state_;
};

namespace detail {
// The navigation runtime, reached by NavAgent::set_destination to plan at once.
class NavPlanner {
public:
    virtual ~NavPlanner() = default;
    // Plans a path from the agent's position to its destination; false when there is none.
    virtual bool plan(NavAgent& agent) = 0;
};
}  // namespace detail

}  // namespace cb
