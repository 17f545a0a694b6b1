// The game's two views of the vehicle package's chase camera. The camera is the package's own
// type, so the views are free functions on it rather than members.
//   CameraON:  the boarding view: the camera swings round to the passenger door (yaw 220 degrees,
//              orbit pitch -15, looking back) and the on-screen driving controls are hidden.
//   CameraOFF: back to the chase view behind the bus (yaw 180, pitch 0, looking ahead) with the
//              driving controls shown again.
#pragma once

#include "platform/vehicle.h"

void CameraON(cb::VehicleCamera& camera);
void CameraOFF(cb::VehicleCamera& camera);
