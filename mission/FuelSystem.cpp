#include "mission/FuelSystem.h"

#include "mission/GamePlayController.h"
#include "mission/saved_keys.h"
#include "platform/prefs.h"

namespace {
constexpr float kSlowEnoughKmh = 30;  // the pop-up comes only for a bus this slow or slower
constexpr double kPopupDelay = 2.0;   // seconds of game time
constexpr float kLitresPerSecond = 2;
}  // namespace

cb::VehicleController* FuelSystem::bus_vehicle() {
    if (!vehicleController) vehicleController = world().find_component<cb::VehicleController>();
    return vehicleController.get();
}

void FuelSystem::hold_bus(bool held) {
    if (cb::VehicleController* vehicle = bus_vehicle())
        if (auto* body = vehicle->object().get<cb::Rigidbody>()) body->kinematic = held;
}

void FuelSystem::on_start() { vehicleController = world().find_component<cb::VehicleController>(); }

void FuelSystem::on_frame() {
    cb::VehicleController* vehicle = bus_vehicle();
    // A station active in any frame with a full tank retires, refuelling or not.
    if (vehicle && vehicle->fuelTank >= vehicle->fuelTankCapacity) Disabler();

    GamePlayController* mission = GamePlayController::instance.get();
    if (mission && mission->isFuelTrigger) {
        cb::Prefs& prefs = world().prefs();
        if (prefs.get_int(saved_keys::TotalCoins) < 0) {
            if (cb::Object* popup = InsuffisientPopup.get()) popup->set_active(true);
            Disabler();
        } else {
            const float dt = world().frame_time();
            if (vehicle) vehicle->fuelTank += kLitresPerSecond * dt;  // the vehicle's fuel step clamps it
            saved_keys::charge_refuel(prefs, dt);
        }
    }

    if (vehicle) busSpeed = vehicle->speed();
    rearm_when_left();
}

void FuelSystem::rearm_when_left() {
    auto* trigger = object().get<cb::BoxCollider>();
    if (!trigger || trigger->enabled() || arrived_.empty()) return;
    const cb::BoxCollider* bus = arrived_.get();
    if (bus->active_and_enabled() && trigger->overlaps(*bus)) return;
    arrived_.reset();
    trigger->set_enabled(true);
}

void FuelSystem::on_trigger_enter(cb::Collider& other) {
    if (!other.object().compare_tag("Bus") || busSpeed > kSlowEnoughKmh) return;
    if (auto* box = other.object().get<cb::BoxCollider>()) arrived_ = box;
    call_later("Fuel_Popup", kPopupDelay);
}

void FuelSystem::on_trigger_exit(cb::Collider& /*other*/) {
    auto* trigger = object().get<cb::BoxCollider>();
    if (!trigger) return;
    // Switching the trigger off ends its contacts with an exit of its own; that is not the bus
    // leaving, and answering it would switch the trigger straight back on under the held bus.
    // The frame step switches it on once the bus is really gone.
    if (!trigger->enabled()) return;
    trigger->set_enabled(true);
}

void FuelSystem::Fuel_Popup() {
    if (cb::Object* popup = FuelPopup.get()) popup->set_active(true);
    hold_bus(true);
    // Called by name without an arrival (a script, a test): the bus's own collider is the one
    // to wait for.
    if (arrived_.empty())
        if (cb::Object* bus = world().find_with_tag("Bus")) arrived_ = bus->get<cb::BoxCollider>();
    if (auto* trigger = object().get<cb::BoxCollider>()) trigger->set_enabled(false);
}

void FuelSystem::Disabler() {
    if (GamePlayController* mission = GamePlayController::instance.get()) mission->isFuelTrigger = false;
    if (cb::VehicleController* vehicle = bus_vehicle()) vehicle->set_enabled(true);
    hold_bus(false);
    if (cb::Object* popup = FuelPopup.get()) popup->set_active(false);
    object().set_active(false);
}

const cb::OperationTable& FuelSystem::operations() const {
    static const cb::OperationTable table{
        cb::op("Fuel_Popup", &FuelSystem::Fuel_Popup),
        cb::op("Disabler", &FuelSystem::Disabler),
    };
    return table;
}
