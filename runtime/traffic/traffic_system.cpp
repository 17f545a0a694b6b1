// Installing the traffic system, the frame's order of work, and putting cars on their lanes.
#include "runtime/traffic/traffic_system.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>

#include "platform/log.h"
#include "platform/physics.h"
#include "runtime/core/world_state.h"
#include "runtime/traffic/traffic_world.h"

namespace cb {

namespace traffic {

namespace {
// Used when neither the car's own fields nor a box collider give a size.
constexpr float kDefaultLength = 4.5f;
constexpr float kDefaultWidth = 1.8f;

// Bit for bit: a lane that compares equal measures the same (and the check is a memory compare).
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(int) == 0, "compared as plain memory");
    // The test for empty vectors comes first because memcmp must not be given a null pointer, even
    // for zero bytes.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
// Compares the speed limit by its bits as well, so a NaN equals itself and does not force a new
// measurement each frame.
bool same_lanes(const std::vector<LaneGraph::Lane>& a, const std::vector<LaneGraph::Lane>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i].points, b[i].points) || !same_bits(a[i].next, b[i].next) ||
            std::bit_cast<std::uint32_t>(a[i].speed_limit) != std::bit_cast<std::uint32_t>(b[i].speed_limit) ||
            a[i].junction != b[i].junction)
            return false;
    return true;
}

// A car whose component is disabled but whose object is active does not drive, yet is still
// present(): it stays listed on its lane as an obstacle to others.
bool drives(const CarSlot& s) { return s.car->active_and_enabled(); }
bool present(const CarSlot& s) { return s.car->object().active_in_hierarchy() && !s.car->object().destroying(); }
}  // namespace

// Takes in the components that exist already, since component_added is otherwise called for one
// component at a time.
TrafficSystem::TrafficSystem(World& world) : world_(world) {
    for (Object* o : world.objects())
        for (const auto& c : o->components()) component_added(*c);
}

void TrafficSystem::component_added(Component& c) {
    if (auto* car = component_cast<TrafficCar>(&c)) {
        // Each slot is allocated on its own, so its address holds while cars_ grows. index_,
        // on_lane_ and the junctions keep plain pointers to slots.
        cars_.push_back(std::make_unique<CarSlot>(CarSlot{car}));
        index_[car] = cars_.back().get();
    } else if (auto* sp = component_cast<TrafficSpawner>(&c)) {
        spawners_.push_back(sp);
    } else if (auto* area = component_cast<KeepClear>(&c)) {
        keep_clear_.push_back(area);
    }
}

void TrafficSystem::component_removed(Component& c) {
    if (auto* car = component_cast<TrafficCar>(&c)) {
        auto it = index_.find(car);
        if (it == index_.end()) return;
        CarSlot* s = it->second;
        // Comes before the slot is erased, because junctions may still name it as holder or as
        // waiting.
        forget(*s);
        index_.erase(it);
        std::erase_if(cars_, [s](const auto& p) { return p.get() == s; });
    } else if (auto* sp = component_cast<TrafficSpawner>(&c)) {
        std::erase(spawners_, sp);
    } else if (auto* area = component_cast<KeepClear>(&c)) {
        std::erase(keep_clear_, area);
    } else if (auto* g = component_cast<LaneGraph>(&c)) {
        // Everything keyed by the graph's address goes, so a later graph at the same address does
        // not inherit its measurements, junctions or reported faults. Cars that drove on it lose
        // their graph and are placed anew by prepare().
        lanes_.erase(g);
        std::erase_if(junctions_, [g](const auto& j) { return j.first.first == g; });
        std::erase(reported_, g);
        for (auto& s : cars_)
            if (s->graph == g) {
                s->graph = nullptr;
                s->ready = false;
                s->held.clear();
            }
    }
}

// Works in passes over all cars: the bus is read, cars are prepared, then listed by lane, then all
// decide, and only then do they move. Spawners run last. With no time passing, cars are still put
// on their lanes, but nothing drives or spawns.
void TrafficSystem::after_frame_calls(World& world) {
    const float dt = world.frame_time();
    on_lane_.clear();
    bus_.clear();
    bus_standing_ = false;
    bus_object_ = world.find_with_tag("Player");
    if (bus_object_) {
        for (BoxCollider* b : bus_object_->get_all_in_children<BoxCollider>()) {
            if (b->trigger || !b->enabled()) continue;
            const Quat r = b->object().rotation();
            const Vec3 size = scale(b->size, b->object().lossy_scale());
            // Half extents are taken as absolute values, since a mirrored object has a negative
            // scale.
            bus_.push_back({b->world_center(),
                            {r * Vec3::right(), r * Vec3::up(), r * Vec3::forward()},
                            {std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2}});
        }
        const auto* body = bus_object_->get<Rigidbody>();
        // Below 0.5 m/s (1.8 km/h) the bus counts as standing, and so does one without a
        // Rigidbody.
        bus_standing_ = !body || body->velocity().length() < 0.5f;
        // The box is 2.5 m wide, 3 m high and 12 m long, raised by half its height so that it
        // stands on the bus's position.
        if (bus_.empty()) {  // a bus without colliders: a bus-sized box around it
            const Quat r = bus_object_->rotation();
            bus_.push_back({bus_object_->position() + Vec3{0, 1.5f, 0},
                            {r * Vec3::right(), r * Vec3::up(), r * Vec3::forward()},
                            {1.25f, 1.5f, 6}});
        }
    }

    for (auto& s : cars_) {
        if (!drives(*s)) forget(*s);  // a car switched off holds no junction
        if (present(*s)) prepare(*s);
    }
    // A loop of its own, because prepare() may still change a car's lane. A car listed earlier
    // could end up under the wrong one.
    for (auto& s : cars_) {
        if (!s->ready || !present(*s)) continue;
        auto& lists = on_lane_[s->graph];
        lists.resize(lanes_[s->graph].length.size());
        lists[static_cast<std::size_t>(s->car->lane)].push_back(s.get());
    }
    if (dt > 0) {
        ++step_;
        // Moving cars inside this loop would show later cars a road on which earlier ones had
        // already moved.
        for (auto& s : cars_)
            if (s->ready && drives(*s)) decide(*s, dt);
        for (auto& s : cars_)
            if (s->ready && drives(*s)) {
                advance(*s);
                place(*s, lanes_[s->graph]);
            }
        // A spawner added during the loop would grow spawners_ and invalidate the iteration. It
        // gets its first turn in the next frame.
        const std::vector<TrafficSpawner*> spawners = spawners_;  // copies may bring spawners along
        for (TrafficSpawner* sp : spawners) run_spawner(*sp);
    }
}

// An empty reference is filled with a graph found in the world. As it is passed by reference, the
// component keeps that graph from then on.
LaneGraph* TrafficSystem::graph_of(Ref<LaneGraph>& ref) {
    if (!ref) ref = world_.find_component<LaneGraph>();
    return ref.get();
}

Lanes& TrafficSystem::lanes_of(const LaneGraph& g) {
    // Compared once a frame, as a frame's measurements hold for the whole frame.
    Lanes& l = lanes_[&g];
    // One more than the frame count, so that it differs from the 0 a new entry starts with.
    const std::uint64_t frame = world_.frame_count() + 1;
    // A new entry has a null graph and falls through to measuring. The cheap frame test stands
    // before the full comparison, so a change made to the lanes after the first call in a frame is
    // picked up in the next one.
    if (l.graph == &g && (l.checked_frame == frame || same_lanes(l.measured, g.lanes))) {
        l.checked_frame = frame;
        return l;
    }
    l = Lanes{};
    l.graph = &g;
    l.measured = g.lanes;
    l.checked_frame = frame;
    l.length.reserve(g.lanes.size());
    l.first_segment.reserve(g.lanes.size());
    std::string fault;
    int faults = 0;
    for (std::size_t i = 0; i < g.lanes.size(); ++i) {
        const auto& lane = g.lanes[i];
        // Stored before the lane's lengths are appended, so it is the offset of its first one:
        // lanes of 3 and 2 points start at 0 and 2.
        l.first_segment.push_back(l.segments.size());
        lane_segment_lengths(lane, l.segments);
        // The lane's length from the segments just measured, summed in the same order as lane_length.
        l.length.push_back(std::accumulate(l.segments.begin() + static_cast<std::ptrdiff_t>(l.first_segment.back()),
                                           l.segments.end(), 0.0f));
        if (lane.junction < 0) l.plain_road += l.length.back();
        if (lane.junction >= 0 && !lane.points.empty()) {
            // The area starts as the lane's first point in both corners and grows over all lanes
            // with the same junction id. Heights become 0 in the loop, so it is an area on the
            // ground.
            auto [area, first] = l.junction_area.try_emplace(lane.junction, lane.points.front(), lane.points.front());
            for (const Vec3& p : lane.points) {
                area->second.first = {std::min(area->second.first.x, p.x), 0, std::min(area->second.first.z, p.z)};
                area->second.second = {std::max(area->second.second.x, p.x), 0, std::max(area->second.second.z, p.z)};
            }
        }
        // Only the first fault is described and the rest are counted: three faults log the first
        // "and 2 more faults". Faulty lanes stay in the tables, and extend_route() leaves out
        // links to lanes that do not exist.
        if (lane.points.size() < 2 && faults++ == 0) fault = "lane " + std::to_string(i) + " has fewer than two points";
        for (int n : lane.next)
            if ((n < 0 || n >= static_cast<int>(g.lanes.size())) && faults++ == 0)
                fault = "lane " + std::to_string(i) + " leads to lane " + std::to_string(n) + ", which does not exist";
    }
    if (faults > 0 && std::find(reported_.begin(), reported_.end(), &g) == reported_.end()) {
        reported_.push_back(&g);
        world_.log().error(g.object().description() + ": " + fault +
                           (faults > 1 ? " (and " + std::to_string(faults - 1) + " more faults)" : ""));
    }
    return l;
}

// Gets a car ready for the frame: one already following its route only has the route extended, any
// other is put on a lane with a new route. False means there is no graph or no lane to use.
bool TrafficSystem::prepare(CarSlot& s) {
    TrafficCar& car = *s.car;
    LaneGraph* g = graph_of(car.lanes);
    if (!g) {
        if (!s.warned) world_.log().warning(car.object().description() + ": no LaneGraph to drive on");
        s.warned = true;
        s.ready = false;
        return false;
    }
    const Lanes& l = lanes_of(*g);
    // Junctions are keyed by graph, so forget() runs while s.graph still names the old one.
    if (s.graph != g) {
        forget(s);
        s.graph = g;
        s.ready = false;
    }
    // If car.lane was changed from outside, it no longer matches the route's front, and the car is
    // placed again below.
    if (s.ready && !s.route.empty() && s.route.front() == car.lane) {
        extend_route(s, l);
        return true;
    }

    // Put on a lane: the one it names, or the nearest that runs its way.
    if (!l.valid(car.lane)) {
        const Vec3 p = car.object().position();
        const Vec3 f = car.object().forward();
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < l.count(); ++i) {
            const auto& pts = l.lane(i).points;
            float start = 0;
            for (std::size_t k = 1; k < pts.size(); ++k) {
                const Vec3 ab = pts[k] - pts[k - 1];
                const float len = ab.length();
                if (len <= 0) continue;
                const float t = std::clamp(dot(p - pts[k - 1], ab) / (len * len), 0.0f, 1.0f);
                // A segment that runs against the car's heading costs 1000 m extra. An oncoming
                // lane 1 m away scores 1001 and loses to one 30 m away that runs the car's way.
                const float score = distance(pts[k - 1] + ab * t, p) + (dot(ab, f) < 0 ? 1000.0f : 0.0f);
                if (score < best) {
                    best = score;
                    car.lane = i;
                    // Metres from the lane's start: the segments walked so far plus the part of
                    // this one.
                    car.along = start + t * len;
                }
                start += len;
            }
        }
        if (!l.valid(car.lane)) {
            if (!s.warned) world_.log().warning(car.object().description() + ": its LaneGraph has no lanes");
            s.warned = true;
            return false;
        }
    }
    car.along = std::clamp(car.along, 0.0f, l.length[static_cast<std::size_t>(car.lane)]);
    // Claims on junctions belonged to the old route, which the next line replaces.
    forget(s);
    s.route = {car.lane};
    s.previous_lane = -1;
    s.dead_end = false;
    float length = car.length;
    float width = car.width;
    // The car's own length and width win if positive, then the collider's scaled size, then the
    // defaults.
    if (auto* box = car.object().get_in_children<BoxCollider>(true)) {
        const Vec3 size = scale(box->size, box->object().lossy_scale());
        if (length <= 0) length = std::abs(size.z);
        if (width <= 0) width = std::abs(size.x);
    }
    s.half_length = (length > 0 ? length : kDefaultLength) / 2;
    s.half_width = (width > 0 ? width : kDefaultWidth) / 2;
    s.ready = true;
    // Cleared once the car is placed, so a later fault is logged again.
    s.warned = false;
    // The route is extended before placing, because place() looks 1 m ahead and may need the next
    // lane.
    extend_route(s, l);
    place(s, l);
    return true;
}

// `ahead` is the length of route left in front of the car. At 30 m on a 50 m lane it is 20. Adding
// two lanes of 40 m makes it 60, then 100, which passes kLookAhead and ends the loop. Very short
// lanes stop at kMaxRoute instead.
void TrafficSystem::extend_route(CarSlot& s, const Lanes& l) {
    float ahead = -s.car->along;
    for (int id : s.route) ahead += l.length[static_cast<std::size_t>(id)];
    while (!s.dead_end && static_cast<int>(s.route.size()) < kMaxRoute && ahead < kLookAhead) {
        std::vector<int> options;
        for (int n : l.lane(s.route.back()).next)
            if (l.valid(n)) options.push_back(n);
        if (options.empty()) {
            s.dead_end = true;
            break;
        }
        // The random generator is asked only when there is a real choice, so a single way on uses
        // up no random number.
        const int pick =
            options.size() == 1
                ? options.front()
                : options[static_cast<std::size_t>(world_.random_range(0, static_cast<int>(options.size())))];
        s.route.push_back(pick);
        ahead += l.length[static_cast<std::size_t>(pick)];
    }
}

// Measures from the start of route[0]. With lanes of 20 m and 30 m, at = 25 is 5 m along the
// second. A negative value counts back from the end of the previous lane, so -1 on one of 40 m is
// its metre 39. Without a previous lane it gives the first lane's start, and past the route its
// last point.
Vec3 TrafficSystem::route_point(const CarSlot& s, const Lanes& l, float at) const {
    if (at < 0 && l.valid(s.previous_lane))
        return l.point(s.previous_lane, l.length[static_cast<std::size_t>(s.previous_lane)] + at);
    for (int id : s.route) {
        const float len = l.length[static_cast<std::size_t>(id)];
        if (at <= len) return l.point(id, at);
        at -= len;
    }
    return l.lane(s.route.back()).points.back();
}

void TrafficSystem::place(CarSlot& s, const Lanes& l) {
    Object& o = s.car->object();
    const float along = s.car->along;
    // Heading over about a car's wheelbase, so a turn is smooth rather than a snap at each corner.
    Vec3 dir = route_point(s, l, along + 1) - route_point(s, l, along - 1);
    // The points ahead and behind coincide, so there is no chord to take a heading from.
    if (dir.length_squared() < 1e-8f) dir = lane_direction(l.lane(s.car->lane), along);
    // A car passing the bus drives that far to the left of its lane.
    const Vec3 flat = Vec3{dir.x, 0, dir.z}.normalized();
    // {-z, 0, x} is the left of the heading: driving along +Z gives -X. It is taken on the ground,
    // so a slope does not shorten the swing, and a swing of 0 leaves the car on its lane.
    o.set_position(route_point(s, l, along) + Vec3{-flat.z, 0, flat.x} * s.swing);
    o.set_rotation(Quat::look_rotation(dir));
}

}  // namespace traffic

void install_traffic(World& world) {
    auto& internals = runtime::internals(world);
    // A second system would keep its own slots for the same cars and drive them again each frame.
    if (runtime::find_system<traffic::TrafficSystem>(world)) return;
    internals.add_system(std::make_unique<traffic::TrafficSystem>(world));
}

}  // namespace cb
