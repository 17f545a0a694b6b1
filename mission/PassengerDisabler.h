// The trigger volume at the bus door. Every passenger figure that walks into it vanishes into the
// bus; when the whole group is in, the door closes, the bus is given back to the player and the
// pick-up group is told, and the trigger switches itself off.
#pragma once

#include <cstdint>

#include "platform/core.h"
#include "platform/physics.h"

class PassengerDisabler : public cb::Component {
    CB_COMPONENT(PassengerDisabler)
public:
    std::int32_t PassengerNumber = 0;  // figures swallowed so far

protected:
    void on_trigger_enter(cb::Collider& other) override;
};
