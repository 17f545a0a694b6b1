// The spawner: removes its cars that fell far behind and copies new ones onto lanes around it.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "runtime/traffic/traffic_world.h"

namespace cb::traffic {

namespace {
// Failed tries count too, which bounds the work when the roads around are full. A spawner still
// short of cars goes on in the next frame.
constexpr int kTriesPerFrame = 16;  // lane points tried per frame
constexpr float kClearance = 12;    // metres a new car keeps from every other car

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

void TrafficSystem::run_spawner(TrafficSpawner& sp) {
    if (!sp.active_and_enabled()) return;
    const Vec3 centre = sp.object().position();
    std::vector<Ref<Object>>& spawned = detail::TrafficBooks::spawned(sp);
    // Cars that are gone or being destroyed are dropped first, since the distance test reads the
    // car's position. The distance ignores height.
    std::erase_if(spawned, [&](const Ref<Object>& car) {
        if (!car || car->destroying()) return true;
        if (flat_distance(car->position(), centre) <= sp.despawnRadius) return false;
        world_.destroy(*car);
        return true;
    });

    // One warning per spawner, whichever reason comes first. It returns nothing, which lets the
    // checks below write `return warn(...)`.
    auto warn = [&](const std::string& why) {
        bool& warned = detail::TrafficBooks::warned(sp);
        if (!warned) world_.log().warning(sp.object().description() + ": " + why);
        warned = true;
    };
    LaneGraph* g = graph_of(sp.lanes);
    if (!g) return warn("no LaneGraph to place traffic cars on");
    std::vector<Object*> templates;
    for (const Ref<Object>& t : sp.carTemplates)
        if (t) templates.push_back(t.get());
    if (templates.empty()) return warn("no car templates to copy");
    const Lanes& l = lanes_of(*g);

    // Cars start on plain road only, never inside a junction.
    const float total = l.plain_road;
    if (total <= 0) return warn("its LaneGraph has no road to place traffic cars on");

    for (int tries = 0; static_cast<int>(spawned.size()) < sp.maxCars && tries < kTriesPerFrame; ++tries) {
        // Picks a metre of plain road rather than a lane, so long lanes get cars in proportion to
        // their length. With lanes of 100 m and 50 m, u = 120 lands 20 m along the second.
        float u = world_.random_range(0.0f, total);
        int lane = -1;
        for (int i = 0; i < l.count() && lane < 0; ++i) {
            // This has to skip the same lanes that plain_road leaves out, or u would not match the
            // total it was drawn from.
            if (l.lane(i).junction >= 0) continue;
            const float len = l.length[static_cast<std::size_t>(i)];
            if (u <= len)
                lane = i;
            else
                u -= len;
        }
        // Rounding in the subtractions can leave u just past the last lane. That try is simply
        // lost.
        if (lane < 0) continue;
        const Vec3 p = l.point(lane, u);
        const float d = flat_distance(p, centre);
        // New cars appear only in the ring between the two distances from the spawner, and the
        // next line keeps them equally far from the bus.
        if (d > sp.spawnRadius || d < sp.minSpawnDistance) continue;
        if (bus_object_ && flat_distance(p, bus_object_->position()) < sp.minSpawnDistance) continue;
        // Looks at all active cars in the world, not just this spawner's own.
        const bool crowded = std::any_of(cars_.begin(), cars_.end(), [&p](const auto& s) {
            return s->car->object().active_in_hierarchy() && distance(s->car->object().position(), p) < kClearance;
        });
        if (crowded) continue;

        Object& model =
            *templates[static_cast<std::size_t>(world_.random_range(0, static_cast<int>(templates.size())))];
        Object& o = world_.copy(model, p, Quat::look_rotation(lane_direction(l.lane(lane), u)));
        o.set_tag("TrafficCar");
        o.set_active(true);
        TrafficCar* car = o.get<TrafficCar>();
        if (!car) car = &o.add<TrafficCar>();
        // With a valid lane and distance set, prepare() keeps the car here instead of searching
        // for the nearest lane.
        car->lanes = g;
        car->lane = lane;
        car->along = u;
        // The car starts at driving speed, within the lane's limit, rather than from a standstill.
        detail::TrafficBooks::speed_kmh(*car) = std::min(car->cruiseSpeed, l.lane(lane).speed_limit);
        // Moved by its transform: a kinematic body, with a box to be hit by.
        Rigidbody* body = o.get<Rigidbody>();
        if (!body) body = &o.add<Rigidbody>();
        body->kinematic = true;
        body->use_gravity = false;
        if (!o.get_in_children<BoxCollider>(true)) {
            auto& box = o.add<BoxCollider>();
            // The same width and length as kDefaultWidth and kDefaultLength in traffic_system.cpp.
            // The centre is half the height up, so the box stands on the car's origin.
            box.size = {1.8f, 1.5f, 4.5f};
            box.center = {0, 0.75f, 0};
        }
        spawned.push_back(o);
    }
}

}  // namespace cb::traffic
