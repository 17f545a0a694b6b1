// Swaps two route-guide objects as the bus passes: Rout_1 is shown while the bus is inside the
// trigger volume, Rout_2 once it has left.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

class RoutOnOff : public cb::Component {
    CB_COMPONENT(RoutOnOff)
public:
    cb::Ref<cb::Object> Rout_1;
    cb::Ref<cb::Object> Rout_2;
    bool isRout1 = false;  // an enter may swap to Rout_1
    bool isRout2 = false;  // a leave may swap to Rout_2

protected:
    void on_start() override;
    void on_trigger_enter(cb::Collider& other) override;
    void on_trigger_exit(cb::Collider& other) override;
};
