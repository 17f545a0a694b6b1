// The traffic runtime of a world: cars driven along their lanes once a frame, and spawners.
//
// Each frame, after the components' frame calls, every active car picks its speed from the road
// ahead as it stood at the frame's start (the car ahead on its lanes and the gap it keeps, a
// junction it may not enter yet, the bus in its way, a slower lane coming up), then all cars
// move on at once and their objects are placed on the lanes. Then each spawner removes its far
// cars and tops its count up. Everything follows the world's clock and random generator.
#pragma once

#include "platform/core.h"

namespace cb {

// Adds the traffic system to `world` (once; later calls change nothing).
void install_traffic(World& world);

}  // namespace cb
