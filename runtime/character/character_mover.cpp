// A walking figure turned toward its velocity, with the walk animation's parameters.
#include <cmath>

#include "platform/character.h"
#include "platform/log.h"

namespace cb {

namespace {
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float yaw_of(Vec3 v) { return std::atan2(v.x, v.z) * kRadToDeg; }
constexpr float kStill = 1e-3f;  // m/s below which the figure stands
}  // namespace

void CharacterMover::Move(Vec3 velocity, bool crouch, bool /*jump*/) {
    Object& figure = object();
    const Vec3 v = flat(velocity);
    const float speed = v.length();
    forward_amount_ = 0;
    turn_amount_ = 0;
    if (speed > kStill) {
        const Vec3 f = flat(figure.forward());
        const float have = f.length_squared() > 1e-8f ? yaw_of(f) : 0.0f;
        const float delta = std::remainder(yaw_of(v) - have, 360.0f);  // positive: to the right
        const float most = std::max(turnSpeed, 0.0f) * world().frame_time();
        const float step = std::clamp(delta, -most, most);
        figure.set_rotation(Quat::angle_axis(step, Vec3::up()) * figure.rotation());
        // The turn being made this frame, and the walk along what the figure now faces.
        turn_amount_ = std::clamp(delta / 90.0f, -1.0f, 1.0f);
        const float left = (delta - step) * kDegToRad;
        forward_amount_ = speed / std::max(walkSpeed, 0.01f) * std::max(0.0f, std::cos(left));
    }

    if (!animator) animator = figure.get_in_children<Animator>(true);
    if (!animator) {
        if (!warned_) world().log().warning(figure.description() + ": the walking figure has no Animator");
        warned_ = true;
        return;
    }
    animator->set_float("Forward", forward_amount_);
    animator->set_float("Turn", turn_amount_);
    animator->set_bool("Crouch", crouch);
    animator->set_bool("OnGround", true);  // nothing here leaves the ground
}

}  // namespace cb
