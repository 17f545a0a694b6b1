// The traffic package: cars that follow lanes over the roads, and a spawner (riding on the bus)
// that keeps a number of them around its own position.
#pragma once

#include <vector>

#include "platform/core.h"

namespace cb {

// The lanes of the city: directed polylines joined at their ends.
class LaneGraph : public Component {
    CB_COMPONENT(LaneGraph)
public:
    struct Lane {
        std::vector<Vec3> points;     // in driving order
        std::vector<int> next;        // lanes that may follow this one at its end
        float speed_limit = 40;       // km/h
    };
    std::vector<Lane> lanes;
};

// A traffic car: a kinematic body tagged "TrafficCar" driven along its lanes.
class TrafficCar : public Component {
    CB_COMPONENT(TrafficCar)
public:
    float cruiseSpeed = 36;           // km/h
    float gap = 6;                    // metres to keep to the car ahead
    int lane = -1;                    // lane driven now
    float along = 0;                  // metres along it
    float speed_kmh = 0;              // current speed
};

class TrafficSpawner : public Component {
    CB_COMPONENT(TrafficSpawner)
public:
    Ref<LaneGraph> lanes;             // found in the scene when empty
    std::vector<Ref<Object>> carTemplates;
    int maxCars = 12;
    float spawnRadius = 120;          // metres around the spawner
    float despawnRadius = 180;        // cars farther than this are removed
};

}  // namespace cb
