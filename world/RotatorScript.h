// RotatorScript: spins its object about its own vertical axis, in game time.
#pragma once

#include "platform/core.h"

class RotatorScript : public cb::Component {
    CB_COMPONENT(RotatorScript)
public:
    float Speed = 0;  // degrees per second

protected:
    void on_frame() override;
};
