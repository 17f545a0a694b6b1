// A driving scene for the autopilot tests: the game's city with its lanes, one drivable bus on a
// kerb lane with the arrival detector looking down from inside it, and a stop marker on a road.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/autopilot.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/buses.h"
#include "scenes/city.h"
#include "support/harness.h"
#include "world/RayCastControllerScript.h"

namespace autopilot_test {

// A place on the city's grid: a road along +X or +Z from grid corner (column, row), a fraction of
// the way along, driven with the road's direction or against it.
struct RoadSpot {
    bool along_x = true;
    int column = 0;
    int row = 0;
    float fraction = 0.5f;
    bool against = false;
};

inline std::size_t road_index(const citybus::scenes::CityPlan& plan, const RoadSpot& s) {
    return s.along_x ? citybus::scenes::road_along_x(plan, s.column, s.row)
                     : citybus::scenes::road_along_z(plan, s.column, s.row);
}

inline citybus::scenes::KerbSpot kerb(const citybus::scenes::City& city, const RoadSpot& s) {
    citybus::scenes::KerbSpot k = city.kerb_spot(road_index(city.plan, s), s.against ? 1 - s.fraction : s.fraction);
    if (s.against) {
        // The same road the other way: the other lane, facing back.
        k.position = k.position - k.kerb_side * (city.plan.road_width * 0.5f);
        k.heading += 180;
        k.kerb_side = k.kerb_side * -1.0f;
    }
    return k;
}

struct DriveScene {
    RoadSpot bus{true, 0, 1, 0.3f};
    std::optional<RoadSpot> marker = RoadSpot{true, 1, 1, 0.5f};
    const char* marker_tag = "FrontTrigger";
    cb::Vec3 marker_size{3, 0.3f, 3};
};

inline void register_drive_scene(cb::World& world, DriveScene scene) {
    world.register_scene("DriveTest", [scene](cb::World& w) {
        const citybus::scenes::City city = citybus::scenes::build_city(w);
        cb::Object& bus = citybus::scenes::build_drivable_bus(w, "Bus", citybus::scenes::kBuses[0],
                                                              citybus::scenes::kBusTraits[0], {});
        const citybus::scenes::KerbSpot start = kerb(city, scene.bus);
        bus.set_position(start.position);
        bus.set_euler_angles({0, start.heading, 0});
        cb::Object& sensor = w.create("ArrivalSensor", &bus);
        sensor.set_local_position({0, 1.5f, 0});
        sensor.add<RayCastControllerScript>().Bus = &bus;
        bus.set_active(true);
        if (scene.marker) {
            const citybus::scenes::KerbSpot at = kerb(city, *scene.marker);
            cb::Object& marker = w.create("StopMarker");
            marker.set_tag(scene.marker_tag);
            marker.set_position(at.position);
            marker.set_euler_angles({0, at.heading, 0});
            auto& box = marker.add<cb::BoxCollider>();
            box.trigger = true;
            box.size = scene.marker_size;
        }
    });
}

}  // namespace autopilot_test
