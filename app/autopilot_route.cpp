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
        const float c = cb::lane_length(graph.lanes[static_cast<std::size_t>(f)]);
        if (c < cost[static_cast<std::size_t>(f)]) {
            cost[static_cast<std::size_t>(f)] = c;
            open.push({c, f});
        }
    }
    while (!open.empty()) {
        const auto [c, lane] = open.top();
        open.pop();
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
        if (walked > a && walked < b) out.push_back(lane.points[i]);
    }
    out.push_back(cb::lane_point(lane, b));
}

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
    return std::min(speed[i], speed[i + 1]);
}

std::optional<LaneSpot> nearest_lane(const cb::LaneGraph& graph, Vec3 p, std::optional<Vec3> heading, bool road_only) {
    std::optional<LaneSpot> best;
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
    std::vector<Vec3> line{from};
    if (start.lane == stop.lane && stop.along > start.along) {
        append_lane(line, lane_of(start.lane), start.along, stop.along);
    } else {
        const std::vector<int> chain = lane_chain(graph, lane_of(start.lane).next, stop.lane);
        if (chain.empty()) return std::nullopt;
        append_lane(line, lane_of(start.lane), start.along, cb::lane_length(lane_of(start.lane)));
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            append_lane(line, lane_of(chain[i]), 0, cb::lane_length(lane_of(chain[i])));
        append_lane(line, lane_of(stop.lane), 0, stop.along);
    }

    Route route;
    route.spacing = settings.spacing;
    route.points = resample(line, settings.spacing);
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
            const float radius = 2.0f * static_cast<float>(reach) * settings.spacing / turn;
            route.speed[i] = std::min(cruise, std::sqrt(settings.corner_accel * radius));
        }
        if (i >= stop_at) route.speed[i] = 0;
    }
    // Slow down in time for each bend and for the stop.
    for (std::size_t i = stop_at; i-- > 0;)
        route.speed[i] = std::min(route.speed[i], std::sqrt(route.speed[i + 1] * route.speed[i + 1] +
                                                            2 * settings.stop_decel * settings.spacing));
    return route;
}

}  // namespace citybus::app
