// The pieces the mission scene is built from, each in its own file: the points of the levels
// and random missions, the heads-up display and panels, and the fuel stations with their pop-ups.
#pragma once

#include "mission/GamePlayController.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "scenes/city.h"

namespace citybus::scenes {

class mission_readout;

// The heads-up display: pause button, clock, coin balance, fuel gauges, the arrival detector's
// progress panel, and the readout of the objective, passengers, speed, gear, fuel and penalty.
struct MissionHud {
    cb::Object* root = nullptr;
    cb::Image* progress_panel = nullptr;  // "pickbarPanel"
    cb::Image* progress_bar = nullptr;    // "pickbar"
    mission_readout* readout = nullptr;
};
MissionHud build_mission_hud(cb::World& world, GamePlayController& mission);

// The pause, fail, result and revive panels over their shared backdrop, with their buttons and
// texts, and the control-mode choice on the pause panel. The fail panel's reason line is the
// readout's.
void build_mission_panels(cb::World& world, GamePlayController& mission, mission_readout& readout);

// The three fixed levels, the pick-up and drop-off points of random missions and the bus start
// poses, each pick-up point with its stop marker on the kerb lane, its waiting passengers on the
// pavement, its terminal gate and its route-guide swap.
void build_mission_points(cb::World& world, const City& city, GamePlayController& mission);

// The fuel stations on their roads and the one fuel pop-up and coins pop-up they share.
void build_fuel_stations(cb::World& world, const City& city, GamePlayController& mission);

}  // namespace citybus::scenes
