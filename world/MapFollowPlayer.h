// The minimap camera's follower: tracks the bus over the ground at its own fixed height and
// never turns, so the map keeps its orientation.
#pragma once

#include "platform/core.h"

class MapFollowPlayer : public cb::Component {
    CB_COMPONENT(MapFollowPlayer)
public:
    cb::Ref<cb::Object> FollowObj;  // the bus, the object tagged "Player"

protected:
    void on_start() override;
    void on_physics_step() override;
};
