// A drivable bus's wheels turn with it: each rolls about its axle as far as the bus has gone, and
// the front ones steer by the bus's steering angle. Their looks only: the vehicle's own wheels
// are its physics.
#pragma once

#include "platform/core.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

class wheel_spin : public cb::Component {
    CB_COMPONENT(wheel_spin)
public:
    cb::Ref<cb::VehicleController> vehicle;
    bool steers = false;
    float radius = 0.5f;  // metres

    [[nodiscard]] float roll() const { return roll_; }  // degrees about the axle, 0 to 360

protected:
    void on_frame() override;

private:
    float roll_ = 0;
};

// Gives every child of `bus` named "Wheel" its wheel_spin; those ahead of the middle steer.
void add_wheel_spin(cb::Object& bus, cb::VehicleController& vehicle);

}  // namespace citybus::scenes
