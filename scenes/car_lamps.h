// A traffic car's lamps on its model: the head lamps always, the brake lamps while it slows down
// or stands (in a queue, at a junction, behind the bus).
#pragma once

#include "platform/core.h"
#include "platform/render.h"
#include "platform/traffic.h"

namespace citybus::scenes {

class car_lamps : public cb::Component {
    CB_COMPONENT(car_lamps)
public:
    cb::Ref<cb::TrafficCar> car;
    cb::Ref<cb::MeshRenderer> look;
    float standing_kmh = 1;     // at or below this the car stands, brakes on
    float slowing_kmh_s = 3;    // a fall of speed faster than this is braking
    float hold_seconds = 0.4f;  // the brake lamps stay on this long after the car stops slowing

    float last_kmh_ = -1;
    float lit_for_ = 0;

protected:
    void on_frame() override;
};

}  // namespace citybus::scenes
