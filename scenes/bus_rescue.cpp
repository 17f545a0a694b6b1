/*
 * Tracks how long the driven bus has been stuck and, once the wait runs out, moves it to the
 * closest sampled point of a usable lane. The frame step classifies where the bus stands, counts
 * game time and calls the same rescue that the operation table offers as "Rescue". Both share the
 * wait and its anchor point: the frame step restarts them while the bus is well placed or gets far
 * enough, and a completed rescue restarts them too.
 */
#include "scenes/bus_rescue.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

namespace {

// The driven bus: the active object tagged "Player".
cb::Object* driven_bus(cb::World& w) { return w.find_with_tag("Player"); }

float flat_distance(cb::Vec3 a, cb::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

cb::LaneGraph* bus_rescue::graph() const {
    // An assigned graph wins; otherwise the scene is searched on every call, and callers check the
    // result for null.
    if (cb::LaneGraph* g = lanes.get()) return g;
    return world().find_component<cb::LaneGraph>();
}

bus_rescue::Standing bus_rescue::standing() const {
    cb::Object* bus = driven_bus(world());
    cb::LaneGraph* g = graph();
    if (!bus || !g || g->lanes.empty()) return Standing::along;
    const cb::Vec3 p = bus->position();
    const cb::Vec3 ahead = bus->forward();
    const float cos_across = std::cos(across_degrees * cb::kDegToRad);
    bool near = false;
    std::vector<float> segments;
    for (const cb::LaneGraph::Lane& lane : g->lanes) {
        if (cb::distance_to_lane(lane, p) > road_reach) continue;
        near = true;
        // The lane's direction at its nearest sample to the bus.
        const float length = cb::lane_length(lane);
        segments.clear();
        cb::lane_segment_lengths(lane, segments);
        float best = std::numeric_limits<float>::infinity();
        float at = 0;
        for (float s = 0; s <= length; s += 1)
            if (const float d = flat_distance(cb::lane_point(lane, segments.data(), s), p); d < best) {
                best = d;
                at = s;
            }
        const cb::Vec3 d = cb::lane_direction(lane, at);
        // Compared as cosines: at 50 degrees the limit is about 0.64, so a bus 40 degrees off the
        // lane (0.77) is along it and one 60 degrees off (0.5) is not. The absolute value lets a
        // bus facing against the lane count as along.
        if (std::abs(d.x * ahead.x + d.z * ahead.z) >= cos_across) return Standing::along;
    }
    return near ? Standing::across : Standing::off_road;
}

void bus_rescue::Rescue() {
    cb::Object* bus = driven_bus(world());
    cb::LaneGraph* g = graph();
    if (!bus || !g) {
        world().log().warning(object().description() + ": no bus or no lanes to put it back on");
        return;
    }
    // The nearest point of a lane of plain road, clear of its ends, so the bus does not land in a
    // junction; sampled every metre.
    const cb::Vec3 at = bus->position();
    const cb::LaneGraph::Lane* best = nullptr;
    float best_along = 0;
    float best_distance = std::numeric_limits<float>::infinity();
    std::vector<float> segments;
    for (const cb::LaneGraph::Lane& lane : g->lanes) {
        if (lane.junction >= 0) continue;
        const float length = cb::lane_length(lane);
        // Guarantees at least one sample below: with 6 m kept at each end, a 12 m lane is tried
        // only at 6 m, a 30 m lane from 6 to 24 m.
        if (length < 2 * end_clearance) continue;
        segments.clear();
        cb::lane_segment_lengths(lane, segments);
        for (float along = end_clearance; along <= length - end_clearance; along += 1) {
            const float d = flat_distance(cb::lane_point(lane, segments.data(), along), at);
            if (d < best_distance) {
                best_distance = d;
                best = &lane;
                best_along = along;
            }
        }
    }
    if (!best) {
        world().log().warning(object().description() + ": no lane of plain road to put the bus on");
        return;
    }
    const cb::Vec3 p = cb::lane_point(*best, best_along);
    const cb::Vec3 d = cb::lane_direction(*best, best_along);
    bus->set_position({p.x, p.y, p.z});
    // Yaw runs from +Z toward +X, so a lane heading along +X gives 90 degrees; zero pitch and roll
    // set a tipped bus upright.
    bus->set_rotation(cb::Quat::euler(0, std::atan2(d.x, d.z) * cb::kRadToDeg, 0));
    if (auto* body = bus->get<cb::Rigidbody>()) {
        body->set_velocity({});
        body->set_angular_velocity({});
    }
    if (cb::VehicleCamera* camera = cb::VehicleCamera::instance.get()) camera->snap();
    stuck_for_ = 0;
    anchor_ = bus->position();
    world().log().info("The bus is back on the road");
}

void bus_rescue::on_frame() {
    cb::Object* bus = driven_bus(world());
    if (!bus) return;
    // A bus held still (at a fuel pump, while boarding) or switched off is not stuck.
    const auto* body = bus->get<cb::Rigidbody>();
    const auto* vehicle = bus->get<cb::VehicleController>();
    const bool held = (body && body->kinematic) || (vehicle && !vehicle->enabled());
    const bool pushing = vehicle && (vehicle->input.throttle > 0.1f || vehicle->input.brake > 0.1f);
    // Counting a held bus as along restarts its wait and skips the walk over the lanes.
    const Standing where = held ? Standing::along : standing();
    const bool stuck_place = where == Standing::off_road || (where == Standing::across && pushing);
    // Measured straight from the anchor, not as distance driven: rocking 3 m to and fro keeps the
    // wait running when 4 m is needed.
    if (!stuck_place || flat_distance(bus->position(), anchor_) > progress_metres) {
        stuck_for_ = 0;
        anchor_ = bus->position();
        return;
    }
    stuck_for_ += world().frame_time();
    if (stuck_for_ >= stuck_seconds) Rescue();
}

const cb::OperationTable& bus_rescue::operations() const {
    static const cb::OperationTable table{cb::op("Rescue", &bus_rescue::Rescue)};
    return table;
}

}  // namespace citybus::scenes
