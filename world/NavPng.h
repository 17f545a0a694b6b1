// The bus marker of the minimap: takes the bus's position and full rotation every physics step.
#pragma once

#include "platform/core.h"

class NavPng : public cb::Component {
    CB_COMPONENT(NavPng)
public:
    cb::Ref<cb::Object> FollowObj;  // the bus, the object tagged "Player"

protected:
    void on_start() override;
    void on_physics_step() override;
};
