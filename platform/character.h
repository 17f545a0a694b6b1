// The character package: moves and animates a walking figure from a velocity.
#pragma once

#include "platform/animation.h"
#include "platform/core.h"

namespace cb {

// The figure's position is driven from outside (a navigation agent); the mover turns the figure
// and tells its animator how to walk.
class CharacterMover : public Component {
    CB_COMPONENT(CharacterMover)
public:
    float turnSpeed = 360;   // degrees/s toward the velocity
    float walkSpeed = 1.5f;  // m/s that plays the walk animation at full rate
    Ref<Animator> animator;  // the figure's animator; found on the figure or its children when empty

    // Turns the figure toward `velocity` and sets its walk animation (an animator on the figure
    // gets "Forward" and "Turn" floats and "Crouch"/"OnGround" bools).
    // There is no jumping: the figure stays on the ground and `jump` is ignored.
    void Move(Vec3 velocity, bool crouch, bool jump);

    // The latest amounts, for tests and drawing.
    // 0 standing to 1 walking at walkSpeed straight ahead (more when faster).
    [[nodiscard]] float forward_amount() const { return forward_amount_; }
    // The heading still to turn toward the velocity, -1 (90 degrees or more to the left) to 1
    // (to the right).
    [[nodiscard]] float turn_amount() const { return turn_amount_; }

private:
    float forward_amount_ = 0;
    float turn_amount_ = 0;
    bool warned_ = false;  // the figure has no animator: said once
};

}  // namespace cb
