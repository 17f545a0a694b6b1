// Lanes from road centre lines: two per road, and the lanes through the nodes where roads meet.
#include <cmath>

#include "platform/traffic.h"

namespace cb {

namespace {

constexpr float kSameNode = 0.5f;    // road ends closer than this meet
constexpr float kTurnLimitKmh = 25;  // cars slow down for turning lanes

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
// To the right of a driving direction (Y up, +Z forward, +X right).
Vec3 right_of(Vec3 dir) { return cross(Vec3::up(), dir).normalized(); }

struct RoadEnd {
    int road;
    bool at_from;  // this end is the road's `from`
};

struct Node {
    Vec3 at;
    std::vector<RoadEnd> ends;
};

// Gives the index of the first node within kSameNode of p, or adds a node there. A node keeps the
// position of the first end that made it, so later ends snap to that point and the order of the
// roads decides where exactly they meet.
int node_of(std::vector<Node>& nodes, Vec3 p) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (distance(nodes[i].at, p) < kSameNode) return static_cast<int>(i);
    nodes.push_back({p, {}});
    return static_cast<int>(nodes.size()) - 1;
}

// Cubic curve from p0 to p3 that leaves towards p1 and arrives from the side of p2. The four
// weights sum to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
Vec3 bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace

// Appends to graph.lanes, leaves the lanes already there in place and returns how many it added.
// The roads are first joined into nodes, then get two lanes each, and last come the links through
// the nodes. The links read the end points of finished road lanes and find them by index, so all
// the road lanes have to be in the graph before the first link.
int build_lanes(LaneGraph& graph, const std::vector<RoadSegment>& roads, const LaneLayout& layout) {
    std::vector<Node> nodes;
    struct Road {
        int from_node, to_node;
        Vec3 dir;
        float length;
        float speed_limit;
    };
    std::vector<Road> kept;
    for (const RoadSegment& r : roads) {
        const Vec3 d = flat(r.to - r.from);
        // The limit is 1 m on the ground. Two ends that far apart cannot both lie within 0.5 m of
        // one node, so a and b below differ, and d is long enough to normalize.
        if (d.length() < 2 * kSameNode) continue;  // too short to drive
        const int a = node_of(nodes, r.from);
        const int b = node_of(nodes, r.to);
        // Counts kept roads, not input roads, so a skipped road leaves no gap in the lane numbers
        // worked out from this index.
        const int index = static_cast<int>(kept.size());
        kept.push_back({a, b, d.normalized(), d.length(), r.speed_limit});
        nodes[static_cast<std::size_t>(a)].ends.push_back({index, true});
        nodes[static_cast<std::size_t>(b)].ends.push_back({index, false});
    }

    // New junction ids go on after the highest one in the graph: with junctions 0 and 1 present
    // the next is 2. Lanes outside junctions carry -1 and so add 0 here.
    int next_junction = 0;
    for (const auto& lane : graph.lanes) next_junction = std::max(next_junction, lane.junction + 1);
    const int base = static_cast<int>(graph.lanes.size());

    // Road lanes: 2k runs from -> to, 2k + 1 back; each stops short of a node by its setback.
    auto setback = [&](int node, float road_length) {
        const std::size_t degree = nodes[static_cast<std::size_t>(node)].ends.size();
        const float s = degree == 1 ? 0.0f : layout.junction_setback;
        return std::min(s, 0.45f * road_length);
    };
    for (const Road& r : kept) {
        const Vec3 a = nodes[static_cast<std::size_t>(r.from_node)].at;
        const Vec3 b = nodes[static_cast<std::size_t>(r.to_node)].at;
        const float sa = setback(r.from_node, r.length);
        const float sb = setback(r.to_node, r.length);
        // Right of the forward direction. The lane back subtracts the same offset, which puts it
        // on the right of its own direction.
        const Vec3 fwd_off = right_of(r.dir) * layout.lane_offset;
        LaneGraph::Lane there;
        there.points = {a + r.dir * sa + fwd_off, b - r.dir * sb + fwd_off};
        there.speed_limit = r.speed_limit;
        LaneGraph::Lane back;
        back.points = {b - r.dir * sb - fwd_off, a + r.dir * sa - fwd_off};
        back.speed_limit = r.speed_limit;
        // The order of these two pushes is what makes the forward lane base + 2k and the lane back
        // base + 2k + 1. The link code below relies on it.
        graph.lanes.push_back(std::move(there));
        graph.lanes.push_back(std::move(back));
    }

    // Lanes through each node, from every lane arriving to every lane leaving (turning back only
    // at a dead end).
    for (const Node& n : nodes) {
        // Two road ends at a node are only a bend, so their links keep junction -1 and count as
        // plain road. From three ends on, all links through the node share one id.
        const bool junction = n.ends.size() >= 3;
        const int id = junction ? next_junction++ : -1;
        for (const RoadEnd& in : n.ends) {
            // Arriving: the road's lane toward this end.
            const int in_lane = base + 2 * in.road + (in.at_from ? 1 : 0);
            for (const RoadEnd& out : n.ends) {
                // With other roads at the node a car may not turn back into its own. At a dead end
                // the single end is both `in` and `out`, which makes the turning link.
                if (out.road == in.road && n.ends.size() > 1) continue;
                // The mirror of in_lane: with base 0, road 3 is left from its `from` end by lane 6
                // and from its `to` end by lane 7, while arriving at those ends uses 7 and 6.
                const int out_lane = base + 2 * out.road + (out.at_from ? 0 : 1);
                // Copied rather than referenced, because the push_back at the end of the loop may
                // move the graph's lanes in memory.
                const Vec3 p0 = graph.lanes[static_cast<std::size_t>(in_lane)].points.back();
                const Vec3 p3 = graph.lanes[static_cast<std::size_t>(out_lane)].points.front();
                // din points into the node and dout out of it, so a road that goes straight on
                // gives a dot product near 1.
                const Vec3 din = in.at_from ? -kept[static_cast<std::size_t>(in.road)].dir
                                            : kept[static_cast<std::size_t>(in.road)].dir;
                const Vec3 dout = out.at_from ? kept[static_cast<std::size_t>(out.road)].dir
                                              : -kept[static_cast<std::size_t>(out.road)].dir;
                LaneGraph::Lane link;
                link.junction = id;
                const float limit = std::min(kept[static_cast<std::size_t>(in.road)].speed_limit,
                                             kept[static_cast<std::size_t>(out.road)].speed_limit);
                // Within about 2.6 degrees of straight on, two points are enough and the car keeps
                // the lower of the two roads' limits.
                if (dot(din, dout) > 0.999f) {
                    link.points = {p0, p3};
                    link.speed_limit = limit;
                } else {
                    // The control points lie half the gap away along each driving direction, and
                    // at least half a lane offset when the ends nearly touch. At a dead end with
                    // an offset of 2 m the lanes are 4 m apart, h is 2, and the curve reaches 1.5
                    // m past the road's end.
                    const float h = 0.5f * std::max(distance(p0, p3), layout.lane_offset);
                    // At least three points, so a turn has a middle and the division by count - 1
                    // is sound. The first and last samples fall on p0 and p3, which joins the link
                    // to its road lanes.
                    const int count = std::max(layout.turn_points, 3);
                    for (int k = 0; k < count; ++k)
                        link.points.push_back(bezier(p0, p0 + din * h, p3 - dout * h, p3,
                                                     static_cast<float>(k) / static_cast<float>(count - 1)));
                    link.speed_limit = std::min(limit, kTurnLimitKmh);
                }
                link.next = {out_lane};
                // The size before the push is the index the link is about to get, so this line has
                // to come before the push_back.
                graph.lanes[static_cast<std::size_t>(in_lane)].next.push_back(static_cast<int>(graph.lanes.size()));
                graph.lanes.push_back(std::move(link));
            }
        }
    }
    return static_cast<int>(graph.lanes.size()) - base;
}

// Joins each corner to the next and, through the modulo, the last to the first: four corners give
// four roads. Fewer than three corners give an empty list.
std::vector<RoadSegment> road_loop(const std::vector<Vec3>& corners, float speed_limit) {
    std::vector<RoadSegment> out;
    for (std::size_t i = 0; i < corners.size() && corners.size() >= 3; ++i)
        out.push_back({corners[i], corners[(i + 1) % corners.size()], speed_limit});
    return out;
}

// Makes one road per block side, so crossing streets have ends at each corner for build_lanes to
// join. There are (rows + 1) * columns roads along X and (columns + 1) * rows along Z: 2 columns
// by 1 row gives 4 + 3 = 7.
std::vector<RoadSegment> road_grid(Vec3 origin, int columns, int rows, float block, float speed_limit) {
    std::vector<RoadSegment> out;
    auto at = [&](int i, int j) {
        return origin + Vec3{static_cast<float>(i) * block, 0, static_cast<float>(j) * block};
    };
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < columns; ++i) out.push_back({at(i, j), at(i + 1, j), speed_limit});
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j < rows; ++j) out.push_back({at(i, j), at(i, j + 1), speed_limit});
    return out;
}

}  // namespace cb
