// The bus's fuel step: burns fuel with engine speed once per physics step of the vehicle while its
// fuel consumption switch is on, and reports the tank's fill fraction to the mission controller.
//
// The mission controller installs it into every bus of its bus list when the mission starts (and
// into the vehicle controller it finds in the scene), so a scene builder has nothing to wire. A bus
// outside a mission scene (free roam) keeps its consumption switch off; should it burn fuel all the
// same, the step still runs and only the report to the missing controller is left out.
#pragma once

#include "platform/vehicle.h"

// fuel -= (engine rpm / 10000) * consumption rate * physics step length, clamped to
// [0, capacity]; FillAmountFeul = fuel / capacity; the mission's currentFuelValue follows it.
void vehicle_fuel_step(cb::VehicleController& vehicle);

// Puts vehicle_fuel_step into the vehicle's fuel_step slot unless something is installed there.
void install_fuel_step(cb::VehicleController& vehicle);
