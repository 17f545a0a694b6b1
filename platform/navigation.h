// Navigation: agents walking the navigation mesh toward a destination.
#pragma once

#include <limits>
#include <vector>

#include "platform/core.h"

namespace cb {

class NavAgent : public Component {
    CB_COMPONENT(NavAgent)
public:
    float speed = 1.5f;              // m/s
    float acceleration = 8;          // m/s^2
    float angular_speed = 120;       // degrees/s
    float radius = 0.3f;
    float height = 1.8f;
    float stopping_distance = 0.3f;  // the agent stops this far from its destination
    bool update_position = true;     // the agent moves its object
    bool update_rotation = true;     // the agent turns its object

    // Asks for a path to `target`; false when no mesh is near the agent or the target.
    bool set_destination(Vec3 target);
    void reset_path();
    [[nodiscard]] bool has_path() const { return has_path_; }
    [[nodiscard]] Vec3 destination() const { return destination_; }
    // Distance left along the path, infinity while no path is known.
    [[nodiscard]] float remaining_distance() const { return remaining_distance_; }
    // The velocity the agent wants this frame, in m/s.
    [[nodiscard]] Vec3 desired_velocity() const { return desired_velocity_; }
    // Where the agent's simulation stands (its object follows when update_position is set).
    [[nodiscard]] Vec3 next_position() const { return next_position_; }
    void set_next_position(Vec3 p) { next_position_ = p; }
    // The corners of the current path, from the agent's position to the destination.
    [[nodiscard]] const std::vector<Vec3>& path_corners() const { return corners_; }
    // Puts the agent at `position` at once.
    void warp(Vec3 position);

    // State kept by the navigation system.
    bool has_path_ = false;
    bool wants_path_ = false;
    Vec3 destination_{};
    float remaining_distance_ = std::numeric_limits<float>::infinity();
    Vec3 desired_velocity_{};
    Vec3 next_position_{};
    bool warped_ = false;
    std::vector<Vec3> corners_;
};

}  // namespace cb
