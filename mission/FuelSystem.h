// FuelSystem: one fuel station, a trigger volume with a box collider. A bus that rolls in slowly
// (30 km/h or less) gets the station's pop-up 2 s later and is held still; once the player buys,
// every active station fills the tank by 2 litres a second and charges about 200 coins a second,
// until the tank is full or the balance has fallen below zero. The station then retires.
// While the pop-up is up the station's trigger is off; it is switched on again once the bus has
// left the station's box, so that a bus that drove off after Cancel is offered fuel when it
// comes back, and one that stands there is not asked again and again.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class FuelSystem : public cb::Component {
    CB_COMPONENT(FuelSystem)
public:
    cb::Ref<cb::Object> FuelPopup;                     // the pop-up with the OK and Cancel buttons
    cb::Ref<cb::Object> InsuffisientPopup;             // shown when the coins ran out while refuelling
    cb::Ref<cb::VehicleController> vehicleController;  // the bus, looked up in the scene
    float busSpeed = 0;                                // km/h, as of the last frame

    // Shows the pop-up, holds the bus and turns the station's trigger off. Runs as a delayed call.
    void Fuel_Popup();
    // Ends a refuelling, releases the bus, hides the pop-up and retires the station.
    void Disabler();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(cb::Collider& other) override;
    void on_trigger_exit(cb::Collider& other) override;

private:
    cb::VehicleController* bus_vehicle();
    void hold_bus(bool held);
    // Switches the trigger back on once the bus that raised the pop-up stands clear of it.
    void rearm_when_left();

    cb::Ref<cb::BoxCollider> arrived_;  // the bus's collider that raised the pop-up
};
