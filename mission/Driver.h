// Driver: keeps the driver figure's hands on the steering wheel through hand inverse kinematics.
#pragma once

#include "platform/animation.h"
#include "platform/core.h"

class Driver : public cb::Component {
    CB_COMPONENT(Driver)
public:
    cb::Ref<cb::Animator> _animator;         // the figure's animator, taken at start
    cb::Ref<cb::Object> rightHandIKPostion;  // where the right hand holds the wheel
    cb::Ref<cb::Object> leftHandIKPostion;   // where the left hand holds the wheel

protected:
    void on_start() override;
    void on_ik_pass(int layer) override;
};
