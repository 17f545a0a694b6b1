// The levels and their points: where the passengers wait, where they leave, and where the bus
// starts. Every stop lies on the kerb lane of an inner road, facing along the road, with its
// people on the pavement to the right, by the passenger door.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "mission/PassengerController.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/traffic.h"
#include "scenes/driving.h"
#include "scenes/gate_leaf.h"
#include "scenes/mission_figures.h"
#include "scenes/mission_parts.h"
#include "scenes/mission_scene.h"
#include "world/RoutOnOff.h"
#include "world/TerminalGateOpener.h"

namespace citybus::scenes {

using cb::Vec3;

namespace {

// Pick-up point i is also where fixed level i waits; drop-off point i is fixed level i's goal.
// No two places share a road, and none lies on a fuel station's road.
constexpr std::array<StopPlace, 6> kPickPlaces{{
    {true, 1, 2, false},
    {false, 2, 2, false},
    {true, 1, 3, true},
    {false, 1, 2, false},
    {false, 3, 2, true},
    {true, 2, 1, false},
}};
constexpr std::array<StopPlace, 6> kDropPlaces{{
    {true, 2, 3, false},
    {true, 1, 1, true},
    {false, 3, 1, false},
    {true, 2, 2, true},
    {false, 1, 1, true},
    {false, 2, 3, false},
}};
constexpr int kCandidates = 6;                   // waiting figures per pick-up point, of which 2 to 4 come
constexpr int kFixedLevelLeaving = kCandidates;  // a template for every candidate index, all of which leave

constexpr float kStopAlong = 0.55f;   // where the marker lies along its road
constexpr float kStartAlong = 0.24f;  // where the bus starts, behind the pick-up marker
const Vec3 kMarkerSize{3.0f, 0.1f, 12.0f};

KerbSpot spot_of(const City& city, const StopPlace& p, float fraction) {
    const std::size_t road =
        p.along_x ? road_along_x(city.plan, p.column, p.row) : road_along_z(city.plan, p.column, p.row);
    return city.kerb_spot(road, fraction, p.against);
}

// A point `side` metres toward the kerb and `ahead` metres along the driving direction.
Vec3 beside(const KerbSpot& s, float side, float ahead) {
    const Vec3 along{-s.kerb_side.z, 0, s.kerb_side.x};
    return s.position + s.kerb_side * side + along * ahead;
}

cb::Object& drawn(cb::World& w, const char* name, cb::Object& parent, Vec3 at, float heading, Vec3 size,
                  cb::Color colour, cb::MeshShape shape = cb::MeshShape::box) {
    cb::Object& o = w.create(name, &parent);
    o.set_position(at);
    o.set_euler_angles({0, heading, 0});
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.shape = shape;
    mesh.size = size;
    mesh.material.color = colour;
    return o;
}

// The painted stop marker the arrival detector looks for: its forward axis is the heading the bus
// must stop with.
cb::Object& stop_marker(cb::World& w, cb::Object& point, const KerbSpot& s, const char* name, const char* tag,
                        cb::Color paint) {
    cb::Object& m =
        drawn(w, name, point, s.position + Vec3{0, 0.05f, 0}, s.heading, {2.9f, 0.02f, kMarkerSize.z - 0.4f}, paint);
    m.set_tag(tag);
    auto& area = m.add<cb::BoxCollider>();
    area.trigger = true;
    area.size = kMarkerSize;
    return m;
}

// A shelter with its sign on the pavement behind the waiting place (its model: assets/models),
// the sign's face in the stop's colour on a post ahead of it.
void shelter(cb::World& w, cb::Object& point, const KerbSpot& s, cb::Color sign) {
    const cb::Color frame{0.35f, 0.38f, 0.42f, 1};
    cb::MeshRenderer& look = *drawn(w, "Shelter", point, beside(s, 5.0f, 0), s.heading, {1, 1, 1}, cb::Color::white())
                                  .get<cb::MeshRenderer>();
    look.mesh = "bus_shelter";
    drawn(w, "StopSign", point, beside(s, 3.4f, 5.5f) + Vec3{0, 1.5f, 0}, s.heading, {0.1f, 3.0f, 0.1f}, frame,
          cb::MeshShape::cylinder);
    drawn(w, "StopSignFace", point, beside(s, 3.4f, 5.5f) + Vec3{0, 3.0f, 0}, s.heading, {0.1f, 0.6f, 0.6f}, sign);
}

// The pick-up terminal's exit gate: opens in front of the bus once the passengers are aboard
// (its trigger stays off until then). Its leaves stand at the lane's edges.
cb::Object& terminal_gate(cb::World& w, cb::Object& point, const KerbSpot& s) {
    cb::Object& gate = w.create("OpeningGate", &point);
    gate.set_position(beside(s, 0, 11.5f));
    gate.set_euler_angles({0, s.heading, 0});
    auto& trigger = gate.add<cb::BoxCollider>();
    trigger.trigger = true;
    trigger.size = {4.5f, 3.0f, 4.0f};
    trigger.center = {0, 1.5f, 0};
    // Each leaf turns on a hinge post at the lane's edge; the bar reaches to the middle.
    for (const float side : {-2.6f, 2.6f}) {
        cb::Object& hinge = w.create(side < 0 ? "LeftGate" : "RightGate", &gate);
        hinge.set_local_position({side, 0.6f, 0});
        hinge.add<cb::Animator>();
        hinge.add<gate_leaf_swing>().open_yaw = side < 0 ? -90.0f : 90.0f;
        auto& post = hinge.add<cb::MeshRenderer>();
        post.size = {0.25f, 1.2f, 0.25f};
        post.material.color = {0.35f, 0.35f, 0.38f, 1};
        cb::Object& bar = w.create("GateBar", &hinge);
        bar.set_local_position({-side * 0.5f, 0.3f, 0});
        auto& look = bar.add<cb::MeshRenderer>();
        look.size = {2.6f, 0.18f, 0.12f};
        look.material.color = {0.85f, 0.15f, 0.15f, 1};
    }
    gate.add<TerminalGateOpener>();
    // Where the leaves swing open (ahead, along the lane's edges): no traffic car stands there.
    auto& swing = gate.add<cb::KeepClear>();
    swing.center = {0, 0, 1.2f};
    swing.size = {5.4f, 3.0f, 3.6f};
    return gate;
}

// On the approach to a pick-up stop: "BUS STOP AHEAD" outside the volume, "SLOW DOWN" inside.
void route_swap(cb::World& w, cb::Object& point, const KerbSpot& s) {
    cb::Object& volume = w.create("RouteSwap", &point);
    volume.set_position(beside(s, 0, -17));
    volume.set_euler_angles({0, s.heading, 0});
    auto& trigger = volume.add<cb::BoxCollider>();
    trigger.trigger = true;
    trigger.size = {4.5f, 3.0f, 8.0f};
    trigger.center = {0, 1.5f, 0};
    auto& swap = volume.add<RoutOnOff>();
    cb::Object& inside = drawn(w, "Rout_1", point, beside(s, 3.4f, -12) + Vec3{0, 2.2f, 0}, s.heading,
                               {0.1f, 1.0f, 1.6f}, {1.0f, 0.55f, 0.1f, 1});
    cb::Object& outside = drawn(w, "Rout_2", point, beside(s, 3.4f, -20) + Vec3{0, 2.2f, 0}, s.heading,
                                {0.1f, 1.0f, 1.6f}, {0.2f, 0.5f, 0.95f, 1});
    inside.set_active(false);
    swap.Rout_1 = &inside;
    swap.Rout_2 = &outside;
}

// A pick-up point: its group of candidates, marker, gate, route swap and shelter.
cb::Object& pick_up_point(cb::World& w, const City& city, const StopPlace& place, std::string name,
                          cb::Object* parent) {
    const KerbSpot s = spot_of(city, place, kStopAlong);
    cb::Object& point = w.create(std::move(name), parent);
    point.set_position(s.position);
    point.set_euler_angles({0, s.heading, 0});
    auto& group = point.add<PassengerController>();
    add_map_icon(w, stop_marker(w, point, s, "PickMarker", "FrontTrigger", map_colour::pick_up), "MapPickUp",
                 map_colour::pick_up);
    for (int k = 0; k < kCandidates; ++k) {
        const float side = 3.9f + 0.7f * static_cast<float>(k % 2);
        const float ahead = -4.0f + 1.6f * static_cast<float>(k);
        cb::Object& figure = build_waiting_passenger(w, point, beside(s, side, ahead), s.heading - 90, k);
        group.Passenger_Array.emplace_back(figure.get<cb::NavAgent>());
    }
    group.OpeningGate = &terminal_gate(w, point, s);
    route_swap(w, point, s);
    shelter(w, point, s, {0.95f, 0.85f, 0.15f, 1});
    return point;
}

// A drop-off point, inactive until its passengers are aboard: its marker, the spot where the
// leaving figures appear, their templates (one per candidate of a pick-up group), and a shelter.
cb::Object& drop_off_point(cb::World& w, const City& city, const StopPlace& place, std::string name, cb::Object* parent,
                           int leaving) {
    const KerbSpot s = spot_of(city, place, kStopAlong);
    cb::Object& point = w.create(std::move(name), parent);
    point.set_tag(kDropOffTag);
    point.set_position(s.position);
    point.set_euler_angles({0, s.heading, 0});
    add_map_icon(w, stop_marker(w, point, s, "DropMarker", "OutTrigger", map_colour::drop_off), "MapDropOff",
                 map_colour::drop_off);
    cb::Object& out_spot = w.create("LeavingSpot", &point);
    out_spot.set_tag("OutPoint");
    out_spot.set_position(beside(s, 3.6f, 3.5f));
    out_spot.set_euler_angles({0, s.heading + 90, 0});
    auto& release = point.add<Passenger_Out>();
    for (int k = 0; k < leaving; ++k) {
        const Vec3 away = beside(s, 4.0f + 0.6f * static_cast<float>(k % 2), -5.0f - 1.4f * static_cast<float>(k));
        release.Passenger.emplace_back(&build_leaving_figure(w, point, away, k));
    }
    shelter(w, point, s, {0.2f, 0.85f, 0.4f, 1});
    point.set_active(false);
    return point;
}

}  // namespace

MissionLayout mission_layout() {
    MissionLayout l;
    for (std::size_t i = 0; i < 3; ++i) l.levels.push_back({kPickPlaces[i], kDropPlaces[i]});
    l.picks.assign(kPickPlaces.begin(), kPickPlaces.end());
    l.drops.assign(kDropPlaces.begin(), kDropPlaces.end());
    return l;
}

std::span<const StopPlace> pick_places() { return kPickPlaces; }
std::span<const StopPlace> drop_places() { return kDropPlaces; }

cb::Vec3 stop_position(const City& city, const StopPlace& place) { return spot_of(city, place, kStopAlong).position; }
cb::Vec3 start_position(const City& city, const StopPlace& place) { return spot_of(city, place, kStartAlong).position; }

void build_mission_points(cb::World& w, const City& city, GamePlayController& mission, const MissionLayout& layout) {
    // Fixed level i: its pick-up place to its drop-off place, the group heading for its own point.
    // With fewer levels than the three the controller may pick, the last one serves the rest.
    cb::Object* level = nullptr;
    for (std::size_t i = 0; i < kFixedLevels; ++i) {
        if (i < layout.levels.size()) {
            level = &w.create("Level" + std::to_string(i));
            cb::Object& pick = pick_up_point(w, city, layout.levels[i].pick, "PickUp", level);
            cb::Object& drop = drop_off_point(w, city, layout.levels[i].drop, "DropOff", level, kFixedLevelLeaving);
            pick.get<PassengerController>()->OutPoint = &drop;
            level->set_active(false);
        }
        mission.Levels.emplace_back(level);
    }
    // Random missions: the group takes the drawn drop-off point from the mission controller.
    for (std::size_t i = 0; i < layout.picks.size(); ++i) {
        cb::Object& pick = pick_up_point(w, city, layout.picks[i], "PickPoint" + std::to_string(i), nullptr);
        pick.set_active(false);
        mission.PickPoint.emplace_back(&pick);
    }
    for (std::size_t i = 0; i < layout.drops.size(); ++i)
        mission.DropPoint.emplace_back(
            &drop_off_point(w, city, layout.drops[i], "DropPoint" + std::to_string(i), nullptr, kCandidates));
    // Start i serves fixed level i and pick-up point i: on the same lane, behind the marker.
    const std::size_t starts = std::max(kFixedLevels, layout.picks.size());
    for (std::size_t i = 0; i < starts && !layout.picks.empty(); ++i) {
        const StopPlace& place =
            i < layout.levels.size() ? layout.levels[i].pick : layout.picks[std::min(i, layout.picks.size() - 1)];
        const KerbSpot s = spot_of(city, place, kStartAlong);
        cb::Object& start = w.create("SpawnPoint" + std::to_string(i));
        start.set_position(s.position);
        start.set_euler_angles({0, s.heading, 0});
        mission.spawnPoint.emplace_back(&start);
    }
}

}  // namespace citybus::scenes
