// Tests that need a bus at a given speed or engine speed without driving it there write its
// readings here, as the vehicle system would have measured them. The next physics step of a
// simulated bus measures them again.
#pragma once

#include "platform/vehicle.h"
#include "runtime/vehicle/vehicle_books.h"

namespace cb::test {

inline VehicleReadings& vehicle_readings(VehicleController& vc) { return detail::VehicleBooks::readings(vc); }

}  // namespace cb::test
