// A car's speed from the road ahead, its move along its lanes, and junction reservations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/traffic/traffic_world.h"

namespace cb::traffic {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kAskAhead = 10;                  // metres beyond its braking distance a car asks for a junction
constexpr float kClear = 0.5f;                   // metres a car's rear is past a junction before it lets go
constexpr float kAtRest = 0.01f;                 // metres of room below which a car stands
constexpr std::int64_t kPatienceUs = 3'000'000;  // a full exit is waited for this long before others go
constexpr std::int64_t kKeptOutUs = 3'000'000;   // a holder kept standing short of the junction lets go
constexpr float kBusNear = 6;                    // metres from a junction's lanes at which the bus counts as driving in
constexpr std::int64_t kBusPatienceUs = 10'000'000;  // no car is let into a junction the bus is in for this long
constexpr float kPassLook = 12;                      // metres ahead within which a standing bus is waited behind
constexpr std::int64_t kPassWaitUs = 2'000'000;      // waited behind a standing bus before passing it
constexpr float kPassSwing = 3.2f;                   // metres to the left a passing car drives
constexpr float kSwingSpeed = 1.6f;                  // metres a second it swings out or back
constexpr float kPassClearAhead = 60;                // metres of the way round that must be free of cars

bool holds(const CarSlot& s, int junction) {
    return std::any_of(s.held.begin(), s.held.end(), [junction](const Held& h) { return h.junction == junction; });
}

// The distance along `dir` from `from` to where it enters the box grown by `grow` across.
float ray_to_box(Vec3 from, Vec3 dir, float reach, const Box& b, float grow) {
    float enter = 0;
    float leave = reach;
    const Vec3 d = from - b.center;
    const float half[3] = {b.half.x + grow, b.half.y + 1.0f, b.half.z + grow};
    for (int i = 0; i < 3; ++i) {
        const float o = dot(d, b.axis[i]);
        const float v = dot(dir, b.axis[i]);
        if (std::abs(v) < 1e-6f) {
            if (std::abs(o) > half[i]) return kInf;
            continue;
        }
        float t0 = (-half[i] - o) / v;
        float t1 = (half[i] - o) / v;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return kInf;
    }
    return enter;
}
}  // namespace

float TrafficSystem::bus_distance(const CarSlot& s, float reach) const {
    if (!bus_object_ || &s.car->object() == bus_object_) return kInf;
    const Object& o = s.car->object();
    Vec3 fwd = o.forward();
    fwd = Vec3{fwd.x, 0, fwd.z}.normalized();
    if (fwd.length_squared() == 0) return kInf;
    const Vec3 front = o.position() + fwd * s.half_length;
    float best = kInf;
    for (const Box& b : bus_) best = std::min(best, ray_to_box(front, fwd, reach, b, s.half_width));
    return best;
}

bool TrafficSystem::exit_has_room(const CarSlot& s, int exit_lane, const Lanes& l) {
    // Into the junction only with room to leave it: a car waiting inside would block every way.
    if (!l.valid(exit_lane)) return true;
    const auto& lists = on_lane_[s.graph];
    if (static_cast<std::size_t>(exit_lane) >= lists.size()) return true;
    for (const CarSlot* o : lists[static_cast<std::size_t>(exit_lane)])
        if (o->car->along - o->half_length < 2 * s.half_length + std::max(s.car->gap, 0.0f)) return false;
    return true;
}

void TrafficSystem::give_up_if_kept_out(Junction& j, int junction) {
    CarSlot* h = j.holder;
    if (!h || h->car->speed_kmh() > 0 || world_.game_clock_us() - j.held_since < kKeptOutUs) return;
    for (const Held& mine : h->held)
        if (mine.junction == junction && mine.entered) return;  // already inside: it must drive on
    release(*h, junction);
}

bool TrafficSystem::bus_inside(Junction& j, const Lanes& l, int junction) const {
    const auto area = l.junction_area.find(junction);
    bool inside = false;
    if (area != l.junction_area.end())
        for (const Box& b : bus_)
            for (const float sx : {-1.0f, 1.0f})
                for (const float sz : {-1.0f, 1.0f}) {
                    const Vec3 c = b.center + b.axis[0] * (sx * b.half.x) + b.axis[2] * (sz * b.half.z);
                    inside |= c.x >= area->second.first.x - kBusNear && c.x <= area->second.second.x + kBusNear &&
                              c.z >= area->second.first.z - kBusNear && c.z <= area->second.second.z + kBusNear;
                }
    const std::int64_t now = world_.game_clock_us();
    if (!inside)
        j.bus_since = -1;
    else if (j.bus_since < 0)
        j.bus_since = now;
    // A bus that stays in the junction is driven round: the cars' own braking keeps them off it.
    return inside && now - j.bus_since < kBusPatienceUs;
}

bool TrafficSystem::reserve(CarSlot& s, int junction, int exit_lane, const Lanes& l) {
    Junction& j = junctions_[{s.graph, junction}];
    if (j.holder == &s) return true;
    const std::int64_t now = world_.game_clock_us();
    // Who no longer asks (gone, or no longer first in its lane) has left the line.
    std::erase_if(j.waiting, [this](const Waiting& w) { return w.asked + 1 < step_; });
    auto mine = std::find_if(j.waiting.begin(), j.waiting.end(), [&s](const Waiting& w) { return w.car == &s; });
    if (mine == j.waiting.end()) {
        j.waiting.push_back({&s, now, step_, exit_lane});
        mine = j.waiting.end() - 1;
    }
    mine->asked = step_;
    mine->exit_lane = exit_lane;
    give_up_if_kept_out(j, junction);
    if (j.holder || bus_inside(j, l, junction)) return false;

    // The longest waiting goes; one whose exit stays full past its patience is passed over.
    std::vector<Waiting*> order;
    for (Waiting& w : j.waiting) order.push_back(&w);
    std::stable_sort(order.begin(), order.end(),
                     [](const Waiting* a, const Waiting* b) { return a->since < b->since; });
    const Waiting* next = nullptr;
    for (Waiting* w : order) {
        if (exit_has_room(*w->car, w->exit_lane, l)) {
            w->blocked_since = -1;
            next = w;
            break;
        }
        if (w->blocked_since < 0) w->blocked_since = now;
        if (now - w->blocked_since < kPatienceUs) break;
    }
    if (!next || next->car != &s) return false;
    j.holder = &s;
    j.held_since = now;
    std::erase_if(j.waiting, [&s](const Waiting& w) { return w.car == &s; });
    s.held.push_back({junction});
    return true;
}

void TrafficSystem::release(CarSlot& s, int junction) {
    auto it = junctions_.find({s.graph, junction});
    if (it != junctions_.end() && it->second.holder == &s) it->second.holder = nullptr;
    std::erase_if(s.held, [junction](const Held& h) { return h.junction == junction; });
}

void TrafficSystem::forget(CarSlot& s) {
    for (auto& [key, j] : junctions_) {
        if (j.holder == &s) j.holder = nullptr;
        std::erase_if(j.waiting, [&s](const Waiting& w) { return w.car == &s; });
    }
    s.held.clear();
}

float TrafficSystem::keep_clear(const CarSlot& s, const Lanes& l, float room) const {
    // Nothing ahead makes the car stop (or it is at rest already, short of everything).
    if (keep_clear_.empty() || !(room < kLookAhead) || room < 0) return room;
    const float length = 2 * s.half_length;
    const float front = s.car->along + s.half_length;  // along the route from its first lane's start
    const Vec3 here = s.car->object().position();
    float limit = room;
    for (const KeepClear* area : keep_clear_) {
        if (!area->active_and_enabled()) continue;
        const Object& o = area->object();
        const Vec3 half = scale(area->size, o.lossy_scale()) * 0.5f;
        const Vec3 middle = o.transform_point(area->center);
        if (distance(middle, here) > room + length + std::abs(half.x) + std::abs(half.z)) continue;
        const Quat to_local = o.rotation().inverse();
        const auto inside = [&](float d) {
            const Vec3 p = to_local * (route_point(s, l, front + d) - middle);
            return std::abs(p.x) <= std::abs(half.x) && std::abs(p.z) <= std::abs(half.z);
        };
        // Only where the car would come to rest matters: does any of it lie in the area then?
        constexpr float kStep = 0.5f;
        bool stands_in = false;
        for (float d = room; d >= room - length - kStep * 0.5f && !stands_in; d -= kStep)
            stands_in = inside(std::max(d, room - length));
        if (!stands_in) continue;
        // Where the way ahead enters it, from the car's rear on.
        float enters = kInf;
        for (float d = -length; d <= room + kStep * 0.5f; d += kStep)
            if (inside(std::min(d, room))) {
                enters = d;
                break;
            }
        if (enters <= 0) continue;  // already in it: drive on through
        limit = std::min(limit, enters - kStopLine);
    }
    return limit;
}

bool TrafficSystem::way_round_is_clear(const CarSlot& s) const {
    // No other car on the way round: from beside this one to well past the bus, on its left.
    const Object& o = s.car->object();
    const Vec3 fwd = Vec3{o.forward().x, 0, o.forward().z}.normalized();
    const Vec3 left{-fwd.z, 0, fwd.x};
    for (const auto& other : cars_) {
        if (other.get() == &s || !other->ready) continue;
        const Vec3 d = other->car->object().position() - o.position();
        const float ahead = dot(d, fwd);
        const float side = dot(d, left);
        if (ahead > -2 * s.half_length && ahead < kPassClearAhead && side > 1 && side < 2 * kPassSwing) return false;
    }
    return true;
}

void TrafficSystem::pass_standing_bus(CarSlot& s, const Lanes& l, float dt) {
    const std::int64_t now = world_.game_clock_us();
    const bool plain_road = l.lane(s.route.front()).junction < 0;
    if (!s.passing) {
        // Behind a bus that stands in the lane (at a stop, parked), on plain road: wait a moment,
        // then go round it.
        if (plain_road && bus_standing_ && bus_distance(s, kPassLook) < kPassLook) {
            if (s.behind_bus_since < 0) s.behind_bus_since = now;
            s.passing = now - s.behind_bus_since >= kPassWaitUs && way_round_is_clear(s);
        } else {
            s.behind_bus_since = -1;
        }
    } else if (bus_object_) {
        // Past once the bus lies wholly behind the car.
        const Object& o = s.car->object();
        const Vec3 fwd = Vec3{o.forward().x, 0, o.forward().z}.normalized();
        bool behind = true;
        for (const Box& b : bus_) {
            const float reach = std::abs(dot(b.axis[0], fwd)) * b.half.x + std::abs(dot(b.axis[2], fwd)) * b.half.z;
            behind &= dot(b.center - o.position(), fwd) < -(reach + s.half_length + 1);
        }
        if (behind) {
            s.passing = false;
            s.behind_bus_since = -1;
        }
    } else {
        s.passing = false;
    }
    const float target = s.passing ? kPassSwing : 0.0f;
    const float step = kSwingSpeed * dt;
    s.swing = s.swing < target ? std::min(target, s.swing + step) : std::max(target, s.swing - step);
}

void TrafficSystem::decide(CarSlot& s, float dt) {
    TrafficCar& car = *s.car;
    pass_standing_bus(s, lanes_[s.graph], dt);
    const Lanes& l = lanes_[s.graph];
    const auto& lists = on_lane_[s.graph];
    const float v = std::max(car.speed_kmh(), 0.0f) / 3.6f;
    const float cruise = std::max(car.cruiseSpeed, 0.0f) / 3.6f;
    float cap = std::min(cruise, l.lane(s.route.front()).speed_limit / 3.6f);
    float room = kInf;  // metres the front bumper may still go before it must have stopped

    float offset = -car.along;  // from the car's centre to the start of route[k]
    bool whole_route = true;
    bool behind_a_car = false;  // a car stands between this one and the next junction
    for (std::size_t k = 0; k < s.route.size(); ++k) {
        const int id = s.route[k];
        const auto& lane = l.lane(id);
        if (k > 0) {
            const float front = offset - s.half_length;
            // Slow in time for a slower lane.
            const float limit = std::min(cruise, lane.speed_limit / 3.6f);
            cap = std::min(cap, std::sqrt(limit * limit + 2 * kBrake * std::max(front, 0.0f)));
            // A junction starts here: wait at its line until it is ours.
            const int j = lane.junction;
            if (j >= 0 && !holds(s, j) && l.lane(s.route[k - 1]).junction != j) {
                int exit_lane = -1;
                for (std::size_t m = k + 1; m < s.route.size() && exit_lane < 0; ++m)
                    if (l.lane(s.route[m]).junction != j) exit_lane = s.route[m];
                // Only the first car in its lane asks: one behind it could not use the junction.
                const bool near = !behind_a_car && front <= v * v / (2 * kBrake) + kAskAhead;
                if (!near || !reserve(s, j, exit_lane, l)) {
                    room = std::min(room, front - kStopLine);
                    whole_route = false;
                    break;
                }
            }
        }
        if (static_cast<std::size_t>(id) < lists.size())
            for (const CarSlot* o : lists[static_cast<std::size_t>(id)]) {
                if (o == &s) continue;
                const float centre = offset + o->car->along;
                if (centre <= 0) continue;  // behind
                behind_a_car = true;
                room = std::min(room, centre - s.half_length - o->half_length - std::max(car.gap, 0.0f));
            }
        offset += l.length[static_cast<std::size_t>(id)];
        if (offset - s.half_length > kLookAhead) {
            whole_route = false;
            break;
        }
    }
    if (whole_route && s.dead_end) room = std::min(room, offset - s.half_length - kStopLine);
    room = std::min(room, bus_distance(s, v * v / (2 * kBrake) + 8) - kBusMargin);
    room = keep_clear(s, l, room);

    // Never faster than it could stop from within the room it has; within a centimetre, at rest.
    const float allowed = room < kAtRest ? 0.0f : std::min(cap, std::sqrt(2 * kBrake * room));
    const float next = std::max(0.0f, std::min(allowed, v + kAccelerate * dt));
    s.travel = std::min(next * dt, std::max(room, 0.0f));
    detail::TrafficBooks::speed_kmh(car) = next * 3.6f;
}

void TrafficSystem::advance(CarSlot& s) {
    TrafficCar& car = *s.car;
    const Lanes& l = lanes_[s.graph];
    car.along += s.travel;
    while (car.along > l.length[static_cast<std::size_t>(s.route.front())]) {
        if (s.route.size() < 2) {  // the end of a lane that leads nowhere
            car.along = l.length[static_cast<std::size_t>(s.route.front())];
            detail::TrafficBooks::speed_kmh(car) = 0;
            break;
        }
        car.along -= l.length[static_cast<std::size_t>(s.route.front())];
        s.previous_lane = s.route.front();
        s.route.erase(s.route.begin());
    }
    car.lane = s.route.front();
    const int here = l.lane(car.lane).junction;
    for (const Held h : std::vector<Held>(s.held)) {
        if (here == h.junction) {
            for (Held& mine : s.held)
                if (mine.junction == h.junction) mine.entered = true;
        } else if (h.entered && car.along >= s.half_length + kClear) {
            release(s, h.junction);
        }
    }
    extend_route(s, l);
}

}  // namespace cb::traffic
