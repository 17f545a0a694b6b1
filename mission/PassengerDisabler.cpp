/*
 * Counts "People" colliders entering the door trigger and, when the count equals the group's
 * TotolPassenger, hands over from boarding to driving.
 */
#include "mission/PassengerDisabler.h"

#include "mission/PassengerController.h"
#include "platform/animation.h"
#include "platform/vehicle.h"
#include "world/RayCastControllerScript.h"
#include "world/VehicleCameraViews.h"

void PassengerDisabler::on_trigger_enter(cb::Collider& other) {
    if (!other.object().compare_tag("People")) return;
    other.object().set_active(false);
    PassengerNumber += 1;
    const PassengerController* group = PassengerController::instance.get();
    // The count must match exactly: in a group of 3 the first two figures return here and the
    // third goes on.
    if (!group || PassengerNumber != group->TotolPassenger) return;

    if (RayCastControllerScript* door = RayCastControllerScript::instance.get()) {
        if (cb::Animator* gate = door->GateAnim.get()) gate->set_integer("GateOpen", 2);
        if (cb::Object* bus = door->Bus.get())
            if (auto* vehicle = bus->get_in_children<cb::VehicleController>(true)) vehicle->set_enabled(true);
    }
    if (cb::VehicleCamera* camera = cb::VehicleCamera::instance.get()) CameraOFF(*camera);
    // PassengerController::on_frame polls this flag to show the drop-off point.
    PassengerController::CanOutPoint_Enable = true;
    object().set_active(false);
}
