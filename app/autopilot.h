// The simulator's autopilot: drives the bus by its own driving input along a route over the
// traffic lanes, following the road by pure pursuit, slowing for bends, for the car ahead and for
// the stop, and coming to rest on the stop point facing along the road.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/autopilot_route.h"
#include "platform/core.h"
#include "platform/traffic.h"
#include "platform/vehicle.h"

namespace citybus::app {

struct AutopilotSettings {
    RouteSettings route;
    float creep_kmh = 4;          // over the last metres before the stop
    float creep_distance = 4;     // metres
    float stop_tolerance = 0.5f;  // metres either side of the stop point that count as on it
    float car_clearance = 11;     // metres between centres kept to a car ahead (bus front to its tail)
    float car_decel = 2.5f;       // m/s^2 of braking for a car ahead
    float junction_patience = 3;  // seconds it waits for a car standing in a junction before going
};

// Drives one route. Each frame `drive` reads the bus and the traffic and writes the bus's input.
class Autopilot {
public:
    enum class State { driving, stopped };

    Autopilot(Route route, AutopilotSettings settings = {});

    // The lanes whose junctions the route crosses: the bus waits short of one while a traffic car
    // drives in or through it. Without them it does not look at junctions.
    void watch_junctions_of(cb::LaneGraph& lanes) { lanes_ = &lanes; }

    // Writes the bus's input for the coming frame; `stopped` once the bus stands at the stop.
    State drive(cb::World& world, cb::VehicleController& bus);

    [[nodiscard]] const Route& route() const { return route_; }
    // Metres along the route the bus has come (its middle).
    [[nodiscard]] float progress() const { return progress_; }
    // Metres left to the stop; negative past it.
    [[nodiscard]] float remaining() const { return route_.length - progress_; }
    // Whether a car ahead held the bus back in the latest frame.
    [[nodiscard]] bool held_by_traffic() const { return held_by_traffic_; }

private:
    void track(cb::Vec3 position);
    [[nodiscard]] float traffic_limit(const cb::World& world, const cb::Object& bus);
    // Short of a junction the bus waits while a traffic car is inside it.
    [[nodiscard]] float junction_limit(const cb::World& world, const cb::VehicleController& bus);
    [[nodiscard]] float steering(const cb::VehicleController& bus, cb::Vec3 position, cb::Vec3 forward,
                                 float speed) const;

    Route route_;
    AutopilotSettings settings_;
    float progress_ = 0;
    bool held_by_traffic_ = false;
    float waited_ = 0;  // seconds waited for a standing car in the junction ahead
    cb::Ref<cb::LaneGraph> lanes_;
};

// The targets of the simulator's `drive-to`.
enum class DriveTarget { pickup, dropoff, fuel };
[[nodiscard]] std::optional<DriveTarget> parse_drive_target(std::string_view name);

struct DriveResult {
    bool arrived = false;
    std::string error;       // why it did not, naming the cause
    double seconds = 0;      // game seconds driven
    float route_length = 0;  // metres
};

// Drives the active bus (tag "Player") to the target's stop and leaves it there at rest. `frame`
// advances the game by one frame and returns false once the game has quit. Fails when the scene
// has no such target, no bus, no lanes or no way there, or when the bus is not there within a
// budget of game time from the route's length.
DriveResult drive_to(cb::World& world, DriveTarget target, const std::function<bool()>& frame,
                     const AutopilotSettings& settings = {});

}  // namespace citybus::app
