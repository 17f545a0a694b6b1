// Distances and points along a lane's polyline.
#include <limits>

#include "platform/traffic.h"

namespace cb {

namespace {
// The point of segment ab nearest to p.
Vec3 nearest_on_segment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = ab.length_squared();
    // Both ends coincide, and the division below would be by zero.
    if (len2 <= 0) return a;
    // Clamped so the result stays on the segment. For a = (0,0,0), b = (4,0,0) and p = (6,0,3), t
    // is 24 / 16 = 1.5, cut to 1, which gives b.
    const float t = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}
}  // namespace

float lane_length(const LaneGraph::Lane& lane) {
    float total = 0;
    for (std::size_t i = 1; i < lane.points.size(); ++i) total += distance(lane.points[i - 1], lane.points[i]);
    return total;
}

namespace {
// lane_point's walk, with each segment's length from `segment(i)` (the segment ending at point i).
template <class Length>
Vec3 walk_to(const LaneGraph::Lane& lane, float along, Length segment) {
    if (lane.points.empty()) return {};
    for (std::size_t i = 1; i < lane.points.size(); ++i) {
        const float seg = segment(i);
        // With segments of 3 m and 5 m, along = 4 leaves 1 m for the second, so t = 0.2. A
        // negative distance gives the lane's first point, and a segment without length uses t = 0
        // instead of dividing by zero.
        if (along <= seg) return lerp(lane.points[i - 1], lane.points[i], seg > 0 ? std::max(along, 0.0f) / seg : 0);
        along -= seg;
    }
    return lane.points.back();
}
}  // namespace

Vec3 lane_point(const LaneGraph::Lane& lane, float along) {
    return walk_to(lane, along, [&lane](std::size_t i) { return distance(lane.points[i - 1], lane.points[i]); });
}

// Appends without clearing `out`, so the lengths of many lanes can lie one after another in one
// vector. A lane of n points adds n - 1 entries.
void lane_segment_lengths(const LaneGraph::Lane& lane, std::vector<float>& out) {
    for (std::size_t i = 1; i < lane.points.size(); ++i) out.push_back(distance(lane.points[i - 1], lane.points[i]));
}

// `segments` must point at the first length of this very lane, as written by lane_segment_lengths
// for its present points.
Vec3 lane_point(const LaneGraph::Lane& lane, const float* segments, float along) {
    return walk_to(lane, along, [segments](std::size_t i) { return segments[i - 1]; });
}

// Segments without length have no direction and are skipped. Past the end the last real direction
// holds, and a lane with no length at all gives forward.
Vec3 lane_direction(const LaneGraph::Lane& lane, float along) {
    Vec3 last = Vec3::forward();
    for (std::size_t i = 1; i < lane.points.size(); ++i) {
        const Vec3 d = lane.points[i] - lane.points[i - 1];
        const float seg = d.length();
        if (seg <= 0) continue;
        last = d / seg;
        if (along <= seg) return last;
        along -= seg;
    }
    return last;
}

float distance_to_lane(const LaneGraph::Lane& lane, Vec3 p) {
    // Infinity, so a lane without points loses to one that has some when distances are compared.
    if (lane.points.empty()) return std::numeric_limits<float>::infinity();
    float best = distance(lane.points.front(), p);
    for (std::size_t i = 1; i < lane.points.size(); ++i)
        best = std::min(best, distance(nearest_on_segment(lane.points[i - 1], lane.points[i], p), p));
    return best;
}

}  // namespace cb
