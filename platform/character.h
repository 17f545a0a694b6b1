// The character package: moves and animates a walking figure from a velocity.
#pragma once

#include "platform/core.h"

namespace cb {

class CharacterMover : public Component {
    CB_COMPONENT(CharacterMover)
public:
    float turnSpeed = 360;     // degrees/s toward the velocity
    float walkSpeed = 1.5f;    // m/s that plays the walk animation at full rate

    // Turns the figure toward `velocity` and sets its walk animation (an animator on the figure
    // gets "Forward" and "Turn" floats and "Crouch"/"OnGround" bools).
    void Move(Vec3 velocity, bool crouch, bool jump);

    // The latest amounts, for tests and drawing.
    float forward_amount = 0;
    float turn_amount = 0;
};

}  // namespace cb
