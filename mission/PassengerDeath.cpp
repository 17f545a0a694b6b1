/*
 * Samples the bus speed each frame and, on contact with a collider tagged "Bus", uses the latest
 * sample to decide whether the passenger is run over.
 */
#include "mission/PassengerDeath.h"

#include "mission/GamePlayController.h"
#include "platform/vehicle.h"

void PassengerDeath::on_start() { Bus = world().find_with_tag("Player"); }

void PassengerDeath::on_frame() {
    const cb::Object* bus = Bus.get();
    if (!bus) return;
    if (const auto* vehicle = bus->get_in_children<cb::VehicleController>(true)) BusSpeed = vehicle->speed();
}

void PassengerDeath::on_trigger_enter(cb::Collider& other) {
    // The negated comparison also rejects a speed that is not a number.
    if (!other.object().compare_tag("Bus") || !(BusSpeed >= 4.0f)) return;
    cb::Object* ragdoll = Regdoll.get();
    // Detached first, since a child would stay hidden once its parent is switched off.
    if (ragdoll) ragdoll->detach();
    object().set_active(false);
    if (ragdoll) ragdoll->set_active(true);
    call_later("Regdoll_Disabler", 15);
    if (GamePlayController* mission = GamePlayController::instance.get()) mission->OnLevelFail();
}

void PassengerDeath::Regdoll_Disabler() {
    if (cb::Object* ragdoll = Regdoll.get()) ragdoll->set_active(false);
}

const cb::OperationTable& PassengerDeath::operations() const {
    static const cb::OperationTable table{cb::op("Regdoll_Disabler", &PassengerDeath::Regdoll_Disabler)};
    return table;
}
