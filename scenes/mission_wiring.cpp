/*
 * Ties scene parts to the bus in play. One component attaches the detector to a bus once, at its
 * start, so a bus must already be active by then; the other turns its object every frame toward a
 * point on the current route.
 */
#include "scenes/mission_wiring.h"

#include <cmath>

namespace citybus::scenes {

// The first active bus in the list wins. If none is active, the detector keeps its parent and its
// references.
void ride_driven_bus::on_start() {
    for (std::size_t i = 0; i < buses.size(); ++i) {
        cb::Object* bus = buses[i].get();
        if (!bus || !bus->active_in_hierarchy()) continue;
        object().set_parent(bus, false);
        object().set_local_position(mount);
        object().set_local_rotation(cb::Quat{});
        if (RayCastControllerScript* d = detector.get()) {
            d->Bus = bus;
            d->GateAnim = i < doors.size() ? doors[i] : cb::Ref<cb::Animator>{};
        }
        return;
    }
}

namespace {
float ground_distance(cb::Vec3 a, cb::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

void route_heading::on_frame() {
    const cb::Object* bus = world().find_with_tag("Player");
    if (!bus) return;
    const cb::Vec3 from = bus->position();
    cb::NavAgent* own = object().get<cb::NavAgent>();
    const std::vector<cb::Vec3>* corners = nullptr;
    if (const cb::NavAgent* g = guide.get(); g && g->active_and_enabled() && g->has_path()) {
        corners = &g->path_corners();
        if (own && own->has_path()) own->reset_path();
    } else if (const cb::Object* stop = world().find_with_tag("FrontTrigger"); stop && own) {
        // The agent is moved to the bus first, so that the path is planned from where the bus is
        // now.
        own->set_next_position(from);
        if (own->set_destination(stop->position()) && own->has_path()) corners = &own->path_corners();
    }
    if (!corners || corners->empty()) return;
    // The last corner serves when none is far enough. With corners 2, 5 and 9 metres away and a
    // lookahead of 6, the 9 metre one is taken.
    cb::Vec3 ahead = corners->back();
    for (const cb::Vec3& c : *corners)
        if (ground_distance(c, from) > lookahead) {
            ahead = c;
            break;
        }
    const cb::Vec3 way{ahead.x - from.x, 0, ahead.z - from.z};
    // The length is squared, so this means under half a metre.
    if (way.length_squared() < 0.25f) return;  // at the goal: no way to point
    object().set_rotation(cb::Quat::look_rotation(way));
}

}  // namespace citybus::scenes
