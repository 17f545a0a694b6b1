// Run over: when the bus touches the passenger at 4 km/h or more, the figure is swapped for its
// ragdoll (hidden again 15 s later) and the mission fails.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

class PassengerDeath : public cb::Component {
    CB_COMPONENT(PassengerDeath)
public:
    cb::Ref<cb::Object> Regdoll;  // the figure's ragdoll, an inactive child
    cb::Ref<cb::Object> Bus;      // the bus, the object tagged "Player"
    float BusSpeed = 0;           // km/h, as of the last frame

    // Hides the ragdoll; runs as a delayed call.
    void Regdoll_Disabler();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(cb::Collider& other) override;
};
