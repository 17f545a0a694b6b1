/*
 * Computes one physics step of fuel use and offers a function that hooks this step into a vehicle.
 */
#include "mission/VehicleFuel.h"

#include <algorithm>

#include "mission/GamePlayController.h"

void vehicle_fuel_step(cb::VehicleController& vehicle) {
    const float step = vehicle.world().physics_step_length();
    // At 5000 rpm, rate 2 and a 0.02 s step this burns 0.5 * 2 * 0.02 = 0.02.
    float fuel = vehicle.fuelTank - (vehicle.engineRPM() / 10000.0f) * vehicle.fuelConsumptionRate * step;
    // std::clamp needs a low bound that is not above the high one, so a negative capacity counts
    // as 0.
    const float capacity = std::max(vehicle.fuelTankCapacity, 0.0f);
    fuel = std::clamp(fuel, 0.0f, capacity);
    vehicle.fuelTank = fuel;
    // A tank without capacity reads as empty rather than as a division by zero.
    vehicle.FillAmountFeul = capacity > 0 ? fuel / capacity : 0.0f;
    if (GamePlayController* mission = GamePlayController::instance.get())
        mission->currentFuelValue = vehicle.FillAmountFeul;
}

void install_fuel_step(cb::VehicleController& vehicle) {
    if (!vehicle.fuel_step) vehicle.fuel_step = [](cb::VehicleController& v) { vehicle_fuel_step(v); };
}
