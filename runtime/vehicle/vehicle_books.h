// The vehicle system's way to what it measures on a VehicleController: its readings (written
// each physics step) and whether the bus's missing body was reported.
#pragma once

#include "platform/vehicle.h"

namespace cb::detail {

struct VehicleBooks {
    static VehicleReadings& readings(VehicleController& vc) { return vc.readings_; }
    static bool& warned(VehicleController& vc) { return vc.warned_; }
};

}  // namespace cb::detail
