// The traffic system behind traffic_system.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/traffic.h"
#include "runtime/core/system.h"

namespace cb::detail {
// The traffic system's way to what it keeps on its cars and spawners.
struct TrafficBooks {
    static float& speed_kmh(TrafficCar& car) { return car.speed_kmh_; }
    static std::vector<Ref<Object>>& spawned(TrafficSpawner& sp) { return sp.spawned_; }
    static bool& warned(TrafficSpawner& sp) { return sp.warned_; }
};
}  // namespace cb::detail

namespace cb::traffic {

// Driving constants.
constexpr float kBrake = 6;          // m/s^2 a car plans to stop with
constexpr float kAccelerate = 2.5f;  // m/s^2
constexpr float kStopLine = 1;       // metres short of a junction a waiting car stands
constexpr float kBusMargin = 2;      // metres a car stays behind the bus
constexpr float kLookAhead = 80;     // metres of lanes a car plans ahead
constexpr int kMaxRoute = 8;         // lanes in a plan at most

// Lane lengths of one graph, measured again only when its lanes change.
struct Lanes {
    const LaneGraph* graph = nullptr;
    std::vector<LaneGraph::Lane> measured;  // the lanes as they were measured
    std::uint64_t checked_frame = 0;        // the world frame they were last compared in
    std::vector<float> length;
    std::vector<float> segments;                         // every lane's segment lengths, lane after lane
    std::vector<std::size_t> first_segment;              // where each lane's are in `segments`
    float plain_road = 0;                                // metres of lanes outside junctions, summed in lane order
    std::map<int, std::pair<Vec3, Vec3>> junction_area;  // lowest and highest corner of its lanes
    [[nodiscard]] int count() const { return static_cast<int>(length.size()); }
    [[nodiscard]] const LaneGraph::Lane& lane(int i) const { return graph->lanes[static_cast<std::size_t>(i)]; }
    [[nodiscard]] bool valid(int i) const { return i >= 0 && i < count(); }
    // lane_point of lane i, from the measured segment lengths.
    [[nodiscard]] Vec3 point(int i, float along) const {
        return lane_point(lane(i), segments.data() + first_segment[static_cast<std::size_t>(i)], along);
    }
};

struct Held {
    int junction;
    bool entered = false;  // the car has driven into the junction's lanes
};

struct CarSlot {
    TrafficCar* car;
    const LaneGraph* graph = nullptr;
    std::vector<int> route;  // route[0] is the lane driven; then the lanes it will take
    int previous_lane = -1;
    bool dead_end = false;  // the route stops at a lane that leads nowhere
    std::vector<Held> held;
    float half_length = 2.25f;
    float half_width = 0.9f;
    bool ready = false;   // placed on a lane of its graph
    float speed = 0;      // m/s decided this frame
    float travel = 0;     // metres to move this frame
    bool warned = false;  // a fault of this car was logged
    // Passing a bus that stands in its lane: how far it has swung out to the left (metres), since
    // when it has waited behind the bus (game microseconds, -1: not waiting), and whether it is
    // passing now.
    float swing = 0;
    std::int64_t behind_bus_since = -1;
    bool passing = false;
};

// A car standing first in its lane at a junction's line, asking to go.
struct Waiting {
    CarSlot* car;
    std::int64_t since;               // game microseconds: when it first asked
    std::uint64_t asked;              // the traffic step it last asked in
    int exit_lane = -1;               // the lane it leaves the junction by (-1: not planned yet)
    std::int64_t blocked_since = -1;  // while it is next but its exit has no room
};

// One car at a time: the one that has waited longest goes first, unless its exit has stayed full
// for a while (then the next may go), and a holder that the bus keeps out gives its turn back.
struct Junction {
    CarSlot* holder = nullptr;
    std::int64_t held_since = 0;   // game microseconds
    std::int64_t bus_since = -1;   // since when the bus has stood in it (-1: it is not in it)
    std::vector<Waiting> waiting;  // in the order they came
};

// A box of the bus in world space.
struct Box {
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;
};

class TrafficSystem : public detail::System {
public:
    explicit TrafficSystem(World& world);

    void component_added(Component& c) override;
    void component_removed(Component& c) override;
    void after_frame_calls(World& world) override;

private:
    LaneGraph* graph_of(Ref<LaneGraph>& ref);
    Lanes& lanes_of(const LaneGraph& g);
    bool prepare(CarSlot& s);
    void extend_route(CarSlot& s, const Lanes& l);
    void decide(CarSlot& s, float dt);
    void advance(CarSlot& s);
    void place(CarSlot& s, const Lanes& l);
    float bus_distance(const CarSlot& s, float reach) const;
    // Swings a car that waits behind a standing bus out round it, and back in once past.
    void pass_standing_bus(CarSlot& s, const Lanes& l, float dt);
    [[nodiscard]] bool way_round_is_clear(const CarSlot& s) const;
    // `room` cut so that the car does not come to rest inside a keep-clear area ahead of it.
    [[nodiscard]] float keep_clear(const CarSlot& s, const Lanes& l, float room) const;
    bool reserve(CarSlot& s, int junction, int exit_lane, const Lanes& l);
    // Whether the bus is in the junction's area (or was, less than a while ago).
    [[nodiscard]] bool bus_inside(Junction& j, const Lanes& l, int junction) const;
    [[nodiscard]] bool exit_has_room(const CarSlot& s, int exit_lane, const Lanes& l);
    // A holder standing short of the junction for too long (the bus in its way) lets go.
    void give_up_if_kept_out(Junction& j, int junction);
    void release(CarSlot& s, int junction);
    void forget(CarSlot& s);
    void run_spawner(TrafficSpawner& sp);
    // Where along a route lane the point `s` metres from the car's lane start lies.
    [[nodiscard]] Vec3 route_point(const CarSlot& s, const Lanes& l, float at) const;

    World& world_;
    std::vector<std::unique_ptr<CarSlot>> cars_;
    std::unordered_map<const TrafficCar*, CarSlot*> index_;
    std::vector<TrafficSpawner*> spawners_;
    std::vector<KeepClear*> keep_clear_;
    std::map<std::pair<const LaneGraph*, int>, Junction> junctions_;
    std::map<const LaneGraph*, Lanes> lanes_;  // kept while each graph's lanes stay the same
    std::vector<const LaneGraph*> reported_;   // graphs whose faults were logged
    std::vector<Box> bus_;                     // the bus's boxes this frame
    std::uint64_t step_ = 0;                   // traffic steps run (frames with time passing)
    Object* bus_object_ = nullptr;
    bool bus_standing_ = false;  // the bus is at rest this frame
    // Cars on each lane at the frame's start, by graph.
    std::map<const LaneGraph*, std::vector<std::vector<CarSlot*>>> on_lane_;
};

}  // namespace cb::traffic
