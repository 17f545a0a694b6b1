// The pieces the mission scene is built from, each in its own file: the points of the levels
// and random missions, the heads-up display and panels, and the fuel stations with their pop-ups.
#pragma once

#include <span>
#include <vector>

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

// A road of the grid and the way the bus drives along it, where a stop lies.
struct StopPlace {
    bool along_x;  // the road runs along +X (else along +Z)
    int column;
    int row;
    bool against;  // the bus drives against the road's direction
};

// Where a mission scene's stops lie: its fixed levels (pick-up and drop-off), and the pick-up and
// drop-off points its random missions draw from.
struct MissionLayout {
    struct Level {
        StopPlace pick;
        StopPlace drop;
    };
    std::vector<Level> levels;  // at most three; the last serves the missing ones
    std::vector<StopPlace> picks;
    std::vector<StopPlace> drops;
};
inline constexpr std::size_t kFixedLevels = 3;  // the controller's fixed levels 0, 1 and 2

// The mission scene's own layout: three fixed levels and six points of each kind.
[[nodiscard]] MissionLayout mission_layout();
// The city's stop places, which no two share a road and none a fuel station's.
[[nodiscard]] std::span<const StopPlace> pick_places();
[[nodiscard]] std::span<const StopPlace> drop_places();
// Where a place's stop marker lies, and where a bus starts for it (behind the marker).
[[nodiscard]] cb::Vec3 stop_position(const City& city, const StopPlace& place);
[[nodiscard]] cb::Vec3 start_position(const City& city, const StopPlace& place);

// The fixed levels, the pick-up and drop-off points of random missions and the bus start poses
// of `layout`, each pick-up point with its stop marker on the kerb lane, its waiting passengers on
// the pavement, its terminal gate and its route-guide swap.
void build_mission_points(cb::World& world, const City& city, GamePlayController& mission, const MissionLayout& layout);

// The fuel stations on their roads and the one fuel pop-up and coins pop-up they share.
void build_fuel_stations(cb::World& world, const City& city, GamePlayController& mission);

}  // namespace citybus::scenes
