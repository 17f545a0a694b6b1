// The game's two views of the vehicle package's chase camera. The camera is the package's own
// type, so the views are free functions on it rather than members.
//   CameraON:  the boarding view: the camera swings round to the passenger door (yaw 220 degrees,
//              orbit pitch -15, looking back), the on-screen driving controls are hidden and the
//              bus it follows is switched off, which brings it to rest and holds it there: the
//              door is open, and nothing may drive it (a keyboard, a pad, a pause that left it
//              rolling) until the controls come back.
//   CameraOFF: back to the chase view behind the bus (yaw 180, pitch 0, looking ahead) with the
//              driving controls shown again and the bus given back.
#pragma once

#include "platform/vehicle.h"

void CameraON(cb::VehicleCamera& camera);
void CameraOFF(cb::VehicleCamera& camera);
