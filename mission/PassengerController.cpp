#include "mission/PassengerController.h"

void PassengerController::on_start() { cb::register_first(instance, this); }

void PassengerController::on_frame() {}
