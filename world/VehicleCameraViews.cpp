#include "world/VehicleCameraViews.h"

void CameraON(cb::VehicleCamera& camera) {
    camera.orbitX = 220;
    camera.orbitY = -15;
    camera.direction = -1;
    if (cb::Object* controls = camera.BusControls.get()) controls->set_active(false);
}

void CameraOFF(cb::VehicleCamera& camera) {
    camera.orbitX = 180;
    camera.orbitY = 0;
    camera.direction = 1;
    if (cb::Object* controls = camera.BusControls.get()) controls->set_active(true);
}
