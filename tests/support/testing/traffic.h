// Tests that need a traffic car already moving (or standing) write its speed here, as the
// traffic system would have left it; the car's next frame drives on from it.
#pragma once

#include "platform/traffic.h"
#include "runtime/traffic/traffic_world.h"

namespace cb::test {

inline float& traffic_car_speed(TrafficCar& car) { return detail::TrafficBooks::speed_kmh(car); }

}  // namespace cb::test
