// The stay-trigger arrival detector: a trigger volume on the bus that, once a stop marker has
// stayed in it, opens the passenger door 2.5 s later and shows the door camera. Each kind of
// marker is handled once in the component's life.
#pragma once

#include "platform/animation.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"

class FrontStayTrigger : public cb::Component {
    CB_COMPONENT(FrontStayTrigger)
public:
    cb::Ref<cb::Camera> GateCamera;     // the fixed camera on the door
    cb::Ref<cb::Animator> GateAnim;     // the passenger door: "GateOpen" 1 open
    cb::Ref<cb::Object> vehiclecamera;  // the chase camera's view, first child of the "VehicleCamera" rig
    bool Inner_isTriggerEnter = false;  // the pick-up marker has been handled
    bool Outer_isTriggerEnter = false;  // the drop-off marker has been handled

    void gateOpen_In();
    void gateOpen_Out();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_trigger_stay(cb::Collider& other) override;
};
