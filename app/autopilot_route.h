// The autopilot's route: the way over the city's traffic lanes from where the bus stands to a stop
// point, as a polyline sampled every half metre with the speed allowed at each sample.
#pragma once

#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/traffic.h"

namespace citybus::app {

struct RouteSettings {
    float cruise_kmh = 36;       // on straight road, below the lanes' limits
    float corner_accel = 1.6f;   // m/s^2 sideways in bends
    float stop_decel = 1.2f;     // m/s^2 of planned braking toward the stop and into bends
    float spacing = 0.5f;        // metres between samples
    float tail = 25;             // metres of straight road past the stop, for steering only
    float min_turn_radius = 11;  // metres: the bus swings wide of tighter turns through junctions
};

struct Route {
    // Where the route goes through a junction of the lanes, in metres along it.
    struct Crossing {
        int junction;
        float from, to;
    };
    std::vector<cb::Vec3> points;  // the stop lies at `length`; the tail follows it
    std::vector<Crossing> crossings;
    std::vector<float> speed;  // m/s allowed at each sample; 0 from the stop on
    float length = 0;          // metres from the start to the stop

    [[nodiscard]] std::size_t stop_index() const;
    // The point `s` metres along (clamped to the samples).
    [[nodiscard]] cb::Vec3 point_at(float s) const;
    [[nodiscard]] cb::Vec3 direction_at(float s) const;
    [[nodiscard]] float speed_at(float s) const;
    float spacing = 0.5f;
};

// Where a point meets a lane: the lane, metres along it and the distance off it.
struct LaneSpot {
    int lane = -1;
    float along = 0;
    float off = 0;
};

// The nearest lane to `p` whose direction there is within 45 degrees of `heading` (any direction
// when `heading` is empty); plain road is preferred over junction lanes when `road_only`.
[[nodiscard]] std::optional<LaneSpot> nearest_lane(const cb::LaneGraph& graph, cb::Vec3 p,
                                                   std::optional<cb::Vec3> heading, bool road_only);

// The shortest way over the lanes from `start` to `stop`, each a spot on a lane, with its speed
// profile: cruising, slowing into bends and to a standstill at the stop. Empty when no chain of
// lanes leads there.
[[nodiscard]] std::optional<Route> plan_route(const cb::LaneGraph& graph, cb::Vec3 from, const LaneSpot& start,
                                              const LaneSpot& stop, const RouteSettings& settings = {});

}  // namespace citybus::app
