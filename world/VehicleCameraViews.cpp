#include "world/VehicleCameraViews.h"

namespace {
// The bus the camera follows is switched off while the door is open: a switched-off bus takes
// no driving input and brakes to rest, and stays there until it is switched on again.
void hold_bus(cb::VehicleCamera& camera, bool held) {
    cb::Object* bus = camera.playerCar.get();
    if (!bus) bus = camera.world().find_with_tag("Player");
    if (!bus) return;
    if (auto* vehicle = bus->get<cb::VehicleController>()) vehicle->set_enabled(!held);
}
}  // namespace

void CameraON(cb::VehicleCamera& camera) {
    camera.orbitX = 220;
    camera.orbitY = -15;
    camera.direction = -1;
    if (cb::Object* controls = camera.BusControls.get()) controls->set_active(false);
    hold_bus(camera, true);
}

void CameraOFF(cb::VehicleCamera& camera) {
    camera.orbitX = 180;
    camera.orbitY = 0;
    camera.direction = 1;
    if (cb::Object* controls = camera.BusControls.get()) controls->set_active(true);
    hold_bus(camera, false);
}
