// Swings a gate leaf on its hinge to follow its animator: while the animator's "DoorOpen" is set
// the leaf turns by `open_yaw` degrees about its hinge from where it stood when it started, and it
// turns back when "DoorOpen" is cleared. The animator holds only the parameter; this is what
// makes it seen.
#pragma once

#include "platform/animation.h"
#include "platform/core.h"

namespace citybus::scenes {

class gate_leaf_swing : public cb::Component {
    CB_COMPONENT(gate_leaf_swing)
public:
    float open_yaw = 90;  // degrees, signed: the two leaves of a gate turn opposite ways
    float speed = 120;    // degrees a second

protected:
    void on_start() override;
    void on_frame() override;

private:
    cb::Ref<cb::Animator> animator_;
    float closed_yaw_ = 0;
    float turned_ = 0;  // degrees from closed
};

}  // namespace citybus::scenes
