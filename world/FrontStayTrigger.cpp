/*
 * Opens the passenger door shortly after a stop marker is found inside the trigger.
 * on_trigger_stay recognises the marker by tag, shows the chase view and schedules a gateOpen
 * method by the name listed in operations(). That method then swaps the chase view for the door
 * camera.
 */
#include "world/FrontStayTrigger.h"

#include "mission/Passenger_Out.h"

void FrontStayTrigger::on_start() {
    if (cb::Object* rig = world().find_with_tag("VehicleCamera"); rig && rig->child_count() > 0)
        vehiclecamera = rig->child(0);
    Inner_isTriggerEnter = false;
    Outer_isTriggerEnter = false;
}

void FrontStayTrigger::on_trigger_stay(cb::Collider& other) {
    if (other.object().compare_tag("FrontTrigger")) {
        if (Inner_isTriggerEnter) return;
        // Set before scheduling, since the stay event repeats while the marker remains inside and
        // each repeat would schedule another opening.
        Inner_isTriggerEnter = true;
        if (cb::Object* view = vehiclecamera.get()) view->set_active(true);
        call_later("gateOpen_In", 2.5);
    } else if (other.object().compare_tag("OutTrigger") && !Outer_isTriggerEnter) {
        Outer_isTriggerEnter = true;
        if (cb::Object* view = vehiclecamera.get()) view->set_active(true);
        call_later("gateOpen_Out", 2.5);
    }
}

void FrontStayTrigger::gateOpen_In() {
    if (cb::Animator* gate = GateAnim.get()) gate->set_integer("GateOpen", 1);
    if (cb::Camera* door_view = GateCamera.get()) door_view->object().set_active(true);
    if (cb::Object* view = vehiclecamera.get()) view->set_active(false);
}

void FrontStayTrigger::gateOpen_Out() {
    gateOpen_In();
    // This component runs the passenger routine, but the handle is stored on the Passenger_Out
    // instance.
    if (Passenger_Out* out = Passenger_Out::instance.get())
        out->stopPassenger_Courtine = start_routine(out->Passenger_Enabler());
}

const cb::OperationTable& FrontStayTrigger::operations() const {
    static const cb::OperationTable table{
        cb::op("gateOpen_In", &FrontStayTrigger::gateOpen_In),
        cb::op("gateOpen_Out", &FrontStayTrigger::gateOpen_Out),
    };
    return table;
}
