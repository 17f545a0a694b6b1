/*
 * Turns two spots on the traffic lanes into a line the bus can follow, with a speed for every
 * sample. nearest_lane finds such spots; plan_route chains the lanes between them, replaces tight
 * junction turns with arcs, joins the pieces into one polyline, samples it evenly and works out
 * the speeds. The order matters: arcs trim the neighbouring lanes before these are laid down, and
 * speeds are read off the evenly spaced samples. The Route queries turn metres into sample indices
 * through `spacing`, so points, speed and length have to stay in step.
 */
#include "app/autopilot_route.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

namespace citybus::app {

using cb::Vec3;

namespace {

constexpr float kMinAlignment = 0.7071f;  // cos 45 degrees

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// The lanes from `first` to `last` (both included) by the fewest metres, entering each by its
// start: a Dijkstra search over the lanes' `next` links.
std::vector<int> lane_chain(const cb::LaneGraph& graph, const std::vector<int>& firsts, int last) {
    const auto n = graph.lanes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> from(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    for (int f : firsts) {
        // A lane's cost includes its own length, so a first lane starts at that length and not at
        // 0. No later path into it can be cheaper, which keeps its `from` at -1 and ends the walk
        // back.
        const float c = cb::lane_length(graph.lanes[static_cast<std::size_t>(f)]);
        if (c < cost[static_cast<std::size_t>(f)]) {
            cost[static_cast<std::size_t>(f)] = c;
            open.push({c, f});
        }
    }
    while (!open.empty()) {
        const auto [c, lane] = open.top();
        open.pop();
        // The queue cannot lower an entry, so a lane may be in it several times; entries dearer
        // than the best known cost are leftovers.
        if (c > cost[static_cast<std::size_t>(lane)]) continue;
        if (lane == last) break;
        for (int next : graph.lanes[static_cast<std::size_t>(lane)].next) {
            if (next < 0 || static_cast<std::size_t>(next) >= n) continue;
            const float nc = c + cb::lane_length(graph.lanes[static_cast<std::size_t>(next)]);
            if (nc < cost[static_cast<std::size_t>(next)]) {
                cost[static_cast<std::size_t>(next)] = nc;
                from[static_cast<std::size_t>(next)] = lane;
                open.push({nc, next});
            }
        }
    }
    if (!std::isfinite(cost[static_cast<std::size_t>(last)])) return {};
    std::vector<int> chain;
    for (int at = last; at != -1; at = from[static_cast<std::size_t>(at)]) chain.push_back(at);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Appends the lane's polyline between `a` and `b` metres along it.
void append_lane(std::vector<Vec3>& out, const cb::LaneGraph::Lane& lane, float a, float b) {
    out.push_back(cb::lane_point(lane, a));
    float walked = 0;
    for (std::size_t i = 1; i < lane.points.size(); ++i) {
        walked += distance(lane.points[i - 1], lane.points[i]);
        // Both comparisons are strict because the ends at `a` and `b` are pushed separately; a
        // corner exactly on either would otherwise come twice.
        if (walked > a && walked < b) out.push_back(lane.points[i]);
    }
    out.push_back(cb::lane_point(lane, b));
}

// Carries the leftover of each segment into the next. With 0.5 m spacing, a first segment of 0.7 m
// gives a sample at 0.5 and carries 0.2, so the next comes 0.3 m into the second. The line's end
// is added if it is more than 1 mm from the last sample, so the final gap can be shorter.
std::vector<Vec3> resample(const std::vector<Vec3>& line, float spacing) {
    std::vector<Vec3> out;
    if (line.empty()) return out;
    out.push_back(line.front());
    float carry = 0;  // metres walked since the last sample
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec3 a = line[i - 1], b = line[i];
        const float seg = distance(a, b);
        if (seg < 1e-4f) continue;
        float t = spacing - carry;
        while (t <= seg) {
            out.push_back(cb::lerp(a, b, t / seg));
            t += spacing;
        }
        carry = seg - (t - spacing);
    }
    if (distance(out.back(), line.back()) > 1e-3f) out.push_back(line.back());
    return out;
}

// The heading change in radians over `reach` samples either side of sample `i`.
float bend(const std::vector<Vec3>& p, std::size_t i, std::size_t reach) {
    if (i < reach || i + reach >= p.size()) return 0;
    const Vec3 in = flat(p[i] - p[i - reach]).normalized();
    const Vec3 out = flat(p[i + reach] - p[i]).normalized();
    return std::acos(std::clamp(dot(in, out), -1.0f, 1.0f));
}

float cross_y(Vec3 a, Vec3 b) { return a.z * b.x - a.x * b.z; }

// A stretch of a lane that the route drives.
struct Stretch {
    int lane;
    float from, to;         // metres along the lane
    std::vector<Vec3> arc;  // a turn through a junction, driven as this arc instead of the lane
};

// A turn through a junction tighter than the bus can steer (the near-side turn of right-hand
// traffic) becomes a circular arc of at least `radius`, begun earlier on the lane into the
// junction and ended later on the lane out of it.
void widen_turn(const cb::LaneGraph& g, Stretch& in, Stretch& turn, Stretch& out, float radius) {
    const auto& lane_in = g.lanes[static_cast<std::size_t>(in.lane)];
    const auto& lane_out = g.lanes[static_cast<std::size_t>(out.lane)];
    const auto& through = g.lanes[static_cast<std::size_t>(turn.lane)];
    const Vec3 a = flat(through.points.front());
    const Vec3 b = flat(through.points.back());
    const Vec3 da = flat(cb::lane_direction(lane_in, cb::lane_length(lane_in))).normalized();
    const Vec3 db = flat(cb::lane_direction(lane_out, 0)).normalized();
    const float cosine = std::clamp(dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float sine = cross_y(da, db);
    // The limits are about 20 and 149 degrees. Near-parallel lanes have no usable corner, and the
    // sine is a divisor below.
    if (angle < 0.35f || angle > 2.6f || std::abs(sine) < 1e-3f) return;  // straight on, or turning back
    // The corner where the two lanes' lines meet, and how far each lane's end is from it.
    const float to_corner = cross_y(b - a, db) / sine;
    const Vec3 corner = a + da * to_corner;
    const float before = to_corner;
    const float after = distance(b, corner);
    const float tan_half = std::tan(angle / 2);
    // For a right-angled turn whose lane ends lie 5 m from the corner, tan_half is 1 and a radius
    // of 11 asks for a reach of 11: the arc begins 6 m earlier on `in` and ends 6 m later on
    // `out`.
    float reach = std::max(radius * tan_half, std::min(before, after));
    // No further back than the lanes allow.
    reach = std::min({reach, before + (in.to - in.from), after + (out.to - out.from)});
    if (reach <= std::min(before, after) + 0.05f) return;  // the lane's own turn is wide enough
    // Trimming the neighbours makes append_lane stop where the arc begins and resume where it
    // ends. Where two turns share a lane, the second finds it already shortened by the first, so
    // their arcs do not overlap.
    in.to -= std::max(0.0f, reach - before);
    out.from += std::max(0.0f, reach - after);
    const Vec3 enter = corner - da * reach;
    // Worked back from the reach, since short lanes may have cut that down; the radius is then
    // below the one asked for.
    const float r = reach / tan_half;
    const Vec3 side = flat(db - da * cosine).normalized();  // toward the arc's centre
    const Vec3 centre = enter + side * r;
    const int steps = std::max(4, static_cast<int>(std::ceil(angle * r / 0.5f)));
    for (int k = 0; k <= steps; ++k) {
        const float phi = angle * static_cast<float>(k) / static_cast<float>(steps);
        turn.arc.push_back(centre - side * (r * std::cos(phi)) + da * (r * std::sin(phi)) +
                           Vec3{0, through.points.front().y, 0});
    }
}

}  // namespace

std::size_t Route::stop_index() const {
    return std::min(points.size() - 1, static_cast<std::size_t>(std::lround(length / spacing)));
}

Vec3 Route::point_at(float s) const {
    const float f = std::clamp(s / spacing, 0.0f, static_cast<float>(points.size() - 1));
    const auto i = static_cast<std::size_t>(f);
    if (i + 1 >= points.size()) return points.back();
    return cb::lerp(points[i], points[i + 1], f - static_cast<float>(i));
}

Vec3 Route::direction_at(float s) const {
    const Vec3 d = flat(point_at(s + spacing) - point_at(s - spacing));
    return d.length() > 1e-5f ? d.normalized() : Vec3::forward();
}

float Route::speed_at(float s) const {
    const float f = std::clamp(s / spacing, 0.0f, static_cast<float>(speed.size() - 1));
    const auto i = static_cast<std::size_t>(f);
    if (i + 1 >= speed.size()) return speed.back();
    // The lower neighbour, not a blend, so the answer is never above what either sample allows; in
    // the last spacing before the stop it is already 0.
    return std::min(speed[i], speed[i + 1]);
}

std::optional<LaneSpot> nearest_lane(const cb::LaneGraph& graph, Vec3 p, std::optional<Vec3> heading, bool road_only) {
    std::optional<LaneSpot> best;
    // With `road_only` the first pass skips junction lanes, and the second, over all lanes, runs
    // only if that found nothing. A road lane far off therefore wins over a junction lane close
    // by.
    for (int pass = road_only ? 0 : 1; pass < 2 && !best; ++pass) {
        for (std::size_t l = 0; l < graph.lanes.size(); ++l) {
            const auto& lane = graph.lanes[l];
            if (pass == 0 && lane.junction >= 0) continue;
            float walked = 0;
            for (std::size_t i = 1; i < lane.points.size(); ++i) {
                const Vec3 a = lane.points[i - 1], b = lane.points[i];
                const Vec3 ab = flat(b - a);
                const float len = ab.length();
                if (len < 1e-4f) continue;
                const Vec3 dir = ab * (1 / len);
                if (heading && dot(dir, flat(*heading).normalized()) < kMinAlignment) {
                    // Skipped segments still count, or `along` would come out short for those
                    // after them.
                    walked += len;
                    continue;
                }
                const float t = std::clamp(dot(flat(p - a), dir), 0.0f, len);
                const float off = distance(flat(a + dir * t), flat(p));
                if (!best || off < best->off) best = LaneSpot{static_cast<int>(l), walked + t, off};
                walked += len;
            }
        }
    }
    return best;
}

std::optional<Route> plan_route(const cb::LaneGraph& graph, Vec3 from, const LaneSpot& start, const LaneSpot& stop,
                                const RouteSettings& settings) {
    const auto lane_of = [&](int i) -> const cb::LaneGraph::Lane& { return graph.lanes[static_cast<std::size_t>(i)]; };
    std::vector<Stretch> way;  // in driving order
    if (start.lane == stop.lane && stop.along > start.along) {
        way.push_back({start.lane, start.along, stop.along, {}});
    } else {
        // The search starts from the lanes after the start lane, so a stop behind the bus on its
        // own lane is reached by going round and coming back to it.
        const std::vector<int> chain = lane_chain(graph, lane_of(start.lane).next, stop.lane);
        if (chain.empty()) return std::nullopt;
        way.push_back({start.lane, start.along, cb::lane_length(lane_of(start.lane)), {}});
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            way.push_back({chain[i], 0, cb::lane_length(lane_of(chain[i])), {}});
        way.push_back({stop.lane, 0, stop.along, {}});
    }
    // Only a single junction lane between two plain ones is widened. This has to run before the
    // line is built, because widen_turn moves the ends of both neighbours.
    for (std::size_t i = 1; i + 1 < way.size(); ++i)
        if (lane_of(way[i].lane).junction >= 0 && lane_of(way[i - 1].lane).junction < 0 &&
            lane_of(way[i + 1].lane).junction < 0)
            widen_turn(graph, way[i - 1], way[i], way[i + 1], settings.min_turn_radius);

    std::vector<Vec3> line{from};
    std::vector<Route::Crossing> crossings;
    const auto walked = [&line] {
        float d = 0;
        for (std::size_t i = 1; i < line.size(); ++i) d += distance(line[i - 1], line[i]);
        return d;
    };
    for (const Stretch& st : way) {
        const float before = walked();
        if (st.arc.empty())
            append_lane(line, lane_of(st.lane), st.from, st.to);
        else
            line.insert(line.end(), st.arc.begin(), st.arc.end());
        if (const int j = lane_of(st.lane).junction; j >= 0) crossings.push_back({j, before, walked()});
    }

    Route route;
    route.crossings = std::move(crossings);
    route.spacing = settings.spacing;
    route.points = resample(line, settings.spacing);
    // Counted in samples, so that stop_index lands on the last resampled point even where the
    // final gap is shorter than the spacing.
    route.length = static_cast<float>(route.points.size() - 1) * settings.spacing;
    // The tail: straight on past the stop, so that the steering has a point to look at.
    const Vec3 last_dir = route.points.size() > 1
                              ? flat(route.points.back() - route.points[route.points.size() - 2]).normalized()
                              : flat(cb::lane_direction(lane_of(stop.lane), stop.along));
    const Vec3 end = route.points.back();
    for (float s = settings.spacing; s <= settings.tail; s += settings.spacing)
        route.points.push_back(end + last_dir * s);

    const float cruise = settings.cruise_kmh / 3.6f;
    const std::size_t stop_at = route.stop_index();
    const auto reach = static_cast<std::size_t>(std::max(1.0f, 2.0f / settings.spacing));
    route.speed.assign(route.points.size(), cruise);
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const float turn = bend(route.points, i, reach);
        if (turn > 1e-3f) {
            // The two chords' middles lie `reach` samples apart along the bend.
            const float radius = static_cast<float>(reach) * settings.spacing / turn;
            // From v^2 / r = a: a turn of 0.2 rad over 2 m is a radius of 10 m, and 1.6 m/s^2
            // sideways allows 4 m/s there.
            route.speed[i] = std::min(cruise, std::sqrt(settings.corner_accel * radius));
        }
        // These zeros are where the backward pass below starts. With the defaults each sample back
        // adds 2 * 1.2 * 0.5 = 1.2 to the squared speed: 1.1 m/s one sample before the stop, and
        // the full 10 m/s from about 42 m out.
        if (i >= stop_at) route.speed[i] = 0;
    }
    // Slow down in time for each bend and for the stop.
    for (std::size_t i = stop_at; i-- > 0;)
        route.speed[i] = std::min(route.speed[i], std::sqrt(route.speed[i + 1] * route.speed[i + 1] +
                                                            2 * settings.stop_decel * settings.spacing));
    return route;
}

}  // namespace citybus::app
