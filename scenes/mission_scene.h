// The mission scene "Scene_01": the city, one drivable bus per garage index, three fixed levels
// and the random missions' pick-up and drop-off points, the fuel stations, the traffic, the route
// guide and minimap, the driving controls, the mission's panels and its copy of the ad object.
#pragma once

#include "mission/GamePlayController.h"
#include "platform/core.h"
#include "scenes/mission_parts.h"

namespace citybus::scenes {

// Traffic cars kept around the bus in the mission; the one number to change for a busier city.
inline constexpr int kMissionTrafficCars = 12;

// The tag of the drop-off point objects, which the route guide heads for.
inline constexpr const char* kDropOffTag = "DropOff";
// The tag of the fuel stations.
inline constexpr const char* kFuelStationTag = "FuelStation";

struct MissionOptions {
    int traffic_cars = kMissionTrafficCars;
    const MissionLayout* layout = nullptr;  // where the stops lie; the mission scene's own when null
};

// The registered builder of "Scene_01" uses the default options. Returns the scene's controller.
GamePlayController& build_mission(cb::World& world, const MissionOptions& options);

}  // namespace citybus::scenes
