// The traffic package: cars that follow lanes over the roads, and a spawner (riding on the bus)
// that keeps a number of them around its own position.
#pragma once

#include <vector>

#include "platform/core.h"

namespace cb {

namespace detail {
struct TrafficBooks;
}

// The lanes of the city: directed polylines joined at their ends. A lane's last point is the
// first point of each lane that may follow it.
class LaneGraph : public Component {
    CB_COMPONENT(LaneGraph)
public:
    struct Lane {
        std::vector<Vec3> points;  // in driving order
        std::vector<int> next;     // lanes that may follow this one at its end
        float speed_limit = 40;    // km/h
        // Lanes through one junction share its number (>= 0): a car enters them only while it
        // holds the junction, one car at a time. -1 for plain road.
        int junction = -1;
    };
    std::vector<Lane> lanes;
};

// A traffic car: a kinematic body tagged "TrafficCar" driven along its lanes.
class TrafficCar : public Component {
    CB_COMPONENT(TrafficCar)
public:
    float cruiseSpeed = 36;  // km/h
    float gap = 6;           // metres to keep to the car ahead, bumper to bumper
    int lane = -1;           // lane driven now; -1: the nearest lane to the car
    float along = 0;         // metres along it
    Ref<LaneGraph> lanes;    // found in the scene when empty
    float length = 0;        // metres; from its box collider when 0
    float width = 0;         // metres; from its box collider when 0

    // The speed the traffic system drives it at now, km/h.
    [[nodiscard]] float speed_kmh() const { return speed_kmh_; }

private:
    friend struct detail::TrafficBooks;  // the traffic system's access to what it drives
    float speed_kmh_ = 0;
};

class TrafficSpawner : public Component {
    CB_COMPONENT(TrafficSpawner)
public:
    Ref<LaneGraph> lanes;  // found in the scene when empty
    std::vector<Ref<Object>> carTemplates;
    int maxCars = 12;
    float spawnRadius = 120;      // metres around the spawner
    float despawnRadius = 180;    // cars farther than this are removed
    float minSpawnDistance = 40;  // cars appear no nearer than this, out of the bus's view

    // The cars this spawner made that still live, as the traffic system last counted them.
    [[nodiscard]] const std::vector<Ref<Object>>& spawned() const { return spawned_; }

private:
    friend struct detail::TrafficBooks;  // the traffic system's access to what it keeps
    std::vector<Ref<Object>> spawned_;
    bool warned_ = false;  // a reason it cannot spawn was reported
};

// A stretch of road no traffic car comes to rest in, such as where a terminal gate's leaves swing:
// a box in its object's space (its height ignored). A car whose way ahead would leave it standing
// with any part inside waits short of it until there is room beyond; one already in it drives on.
class KeepClear : public Component {
    CB_COMPONENT(KeepClear)
public:
    Vec3 center{};
    Vec3 size{4, 3, 4};  // metres
};

// Road centre lines for build_lanes. Roads meet at their ends.
struct RoadSegment {
    Vec3 from;
    Vec3 to;
    float speed_limit = 40;  // km/h
};

struct LaneLayout {
    float lane_offset = 1.75f;   // metres from the centre line to each lane (right-hand traffic)
    float junction_setback = 7;  // metres from a junction's centre to where its lanes begin
    int turn_points = 6;         // points on each turning lane through a junction
};

// Adds two lanes to `graph` for every road (one each way) and the lanes through the nodes where
// roads meet: a node of two roads is a bend, one of three or more a junction with a number of its
// own; at a dead end cars turn back. Returns the number of lanes added.
int build_lanes(LaneGraph& graph, const std::vector<RoadSegment>& roads, const LaneLayout& layout = {});
// The roads of a closed loop through `corners` (in order; the last joins the first).
std::vector<RoadSegment> road_loop(const std::vector<Vec3>& corners, float speed_limit = 40);
// The roads of a grid of `columns` x `rows` blocks of `block` metres, from `origin` along +X and +Z.
std::vector<RoadSegment> road_grid(Vec3 origin, int columns, int rows, float block, float speed_limit = 40);

// Lane geometry.
float lane_length(const LaneGraph::Lane& lane);
// The point `along` metres from the lane's start (clamped to its ends).
Vec3 lane_point(const LaneGraph::Lane& lane, float along);
// The length of each of the lane's segments, appended to `out` (one fewer than its points).
void lane_segment_lengths(const LaneGraph::Lane& lane, std::vector<float>& out);
// The same point as lane_point, from its segment lengths measured once (`segments` holds at least
// one fewer than the lane's points): for callers that ask for many points of an unchanged lane.
Vec3 lane_point(const LaneGraph::Lane& lane, const float* segments, float along);
// The driving direction at `along`.
Vec3 lane_direction(const LaneGraph::Lane& lane, float along);
// The shortest distance from `p` to the lane's polyline.
float distance_to_lane(const LaneGraph::Lane& lane, Vec3 p);

}  // namespace cb
