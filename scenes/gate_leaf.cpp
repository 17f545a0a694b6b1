/*
 * Turns a gate leaf at a steady rate towards its open or closed yaw.
 */
#include "scenes/gate_leaf.h"

#include <algorithm>

namespace citybus::scenes {

void gate_leaf_swing::on_start() {
    animator_ = object().get<cb::Animator>();
    closed_yaw_ = object().local_euler_angles().y;
}

void gate_leaf_swing::on_frame() {
    const cb::Animator* a = animator_.get();
    if (!a) return;
    const float goal = a->get_bool("DoorOpen") ? open_yaw : 0.0f;
    const float step = speed * world().frame_time();
    // The limit stops a long frame overshooting: from 80, a step of 12 ends at 90, not 92.
    turned_ = goal > turned_ ? std::min(goal, turned_ + step) : std::max(goal, turned_ - step);
    object().set_local_euler_angles({0, closed_yaw_ + turned_, 0});
}

}  // namespace citybus::scenes
