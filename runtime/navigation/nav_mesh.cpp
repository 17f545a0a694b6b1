// Recast build of the walkable boxes into one Detour tile, and the path queries over it.
#include "runtime/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace cb::nav {

// The header spells PolyRef as a plain unsigned int so that it need not include Detour. This check
// stops the build if Detour uses another reference type, since the path buffers below are handed
// to it as dtPolyRef arrays.
static_assert(std::is_same_v<PolyRef, dtPolyRef>, "Detour is built with 32-bit polygon references");

namespace {

constexpr unsigned short kWalkFlag = 1;  // every polygon carries it: the default filter excludes flag 0
// Size of the search's node pool. When it runs out, Detour still returns its best path so far,
// which find_corridor then reports as partial.
constexpr int kMaxQueryNodes = 8192;
// A longer path is cut after this many polygons, counted from the start. Its last polygon is then
// not the goal's, so it too counts as partial.
constexpr int kMaxCorridor = 2048;
constexpr int kMaxCorners = 512;

// Pairs a Recast object with its matching free function, so the early returns in build release
// what was allocated so far. Copying is deleted because two owners would free the same object
// twice.
template <class T, void (*Free)(T*)>
struct Owned {
    // Open to callers for the null test after allocation. The operators below dereference it
    // unchecked, so that test has to come first.
    T* p = nullptr;
    Owned() = default;
    explicit Owned(T* t) : p(t) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (p) Free(p);
    }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};
using Heightfield = Owned<rcHeightfield, rcFreeHeightField>;
using Compact = Owned<rcCompactHeightfield, rcFreeCompactHeightfield>;
using Contours = Owned<rcContourSet, rcFreeContourSet>;
using PolyMesh = Owned<rcPolyMesh, rcFreePolyMesh>;
using PolyDetail = Owned<rcPolyMeshDetail, rcFreePolyMeshDetail>;

// The top face of a box as two triangles that face up (Recast walks only up-facing triangles).
void add_top_face(const WorldBox& b, std::vector<float>& verts, std::vector<int>& tris) {
    // Corners with local +y: 2, 3, 6, 7 -> a quad (2, 3, 7, 6).
    const Vec3 q[4] = {b.corners[2], b.corners[3], b.corners[7], b.corners[6]};
    // Index of the first vertex this box adds. For the third box, 24 floats are already stored, so
    // its corners are 8 to 11.
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& v : q) verts.insert(verts.end(), {v.x, v.y, v.z});
    auto tri = [&](int a, int c, int d) {
        // The sign of the normal's y tells which way the triangle faces, and swapping the last two
        // indices turns it over. For an unrotated box 2 m wide and deep, the edges (2,0,0) and
        // (2,0,2) give y = -4, so corners 0, 1, 2 are stored as 0, 2, 1. Testing the sign also
        // covers mirrored boxes.
        const Vec3 n = cross(q[c] - q[a], q[d] - q[a]);
        if (n.y >= 0)
            tris.insert(tris.end(), {base + a, base + c, base + d});
        else
            tris.insert(tris.end(), {base + a, base + d, base + c});
    };
    // The two triangles share the diagonal from corner 0 to corner 2, so together they cover the
    // quad without a gap.
    tri(0, 1, 2);
    tri(0, 2, 3);
}

// The convex hull of the box's corners seen from above, for cutting its footprint out.
std::vector<float> footprint(const WorldBox& b, float& ymin, float& ymax) {
    // Works on a copy because the sort below changes the order of the corners.
    std::vector<Vec3> p(std::begin(b.corners), std::end(b.corners));
    ymin = p[0].y;
    ymax = p[0].y;
    for (const Vec3& v : p) {
        ymin = std::min(ymin, v.y);
        ymax = std::max(ymax, v.y);
    }
    // The hull is a monotone chain, which needs its points ordered by x and then by z. Height
    // plays no part in the order.
    std::sort(p.begin(), p.end(), [](Vec3 a, Vec3 c) { return a.x != c.x ? a.x < c.x : a.z < c.z; });
    // Twice the signed area of the triangle in the xz plane: positive for one turning direction,
    // negative for the other, zero for points in line or equal. The loops drop a middle point at
    // zero or below, which also merges the top and bottom corners of an upright box.
    auto turn = [](Vec3 o, Vec3 a, Vec3 c) { return (a.x - o.x) * (c.z - o.z) - (a.z - o.z) * (c.x - o.x); };
    std::vector<Vec3> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // Walks back over the sorted points to add the other side of the hull. The bound t keeps the
    // finished first side from being popped.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    // The walk ends on the point it began with, so the last entry is a repeat and goes. An upright
    // box ends with k = 5 and keeps 4 corners.
    hull.resize(k > 0 ? k - 1 : 0);
    std::vector<float> out;
    for (const Vec3& v : hull) out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

}  // namespace

// The query points into the mesh, so it is freed first. Either pointer may still be null when
// from_detour_data gave up early, which Detour's free functions accept.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Runs the Recast stages in order: triangles, voxels, open spans, regions, contours, polygons,
// detail heights, and then a Detour tile. Each stage reads the result of an earlier one, and a
// failure returns null with its own message. The settings come by value because the cell size may
// be raised here.
std::unique_ptr<NavMesh> NavMesh::build(const BuildInput& input, BuildSettings s, std::string& error) {
    error.clear();
    if (input.walkable.empty()) return nullptr;

    std::vector<float> verts;
    std::vector<int> tris;
    for (const WorldBox& b : input.walkable) add_top_face(b, verts, tris);
    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);

    float bmin[3];
    float bmax[3];
    // The bounds come from the walkable top faces alone, so blockers do not enlarge the grid.
    rcCalcBounds(verts.data(), nv, bmin, bmax);
    // A flat face is voxelised one cell above the cell its height falls in. With the lowest
    // ground just under a whole number of cells above the grid's base, that ground comes out at
    // its true height rather than up to a cell higher.
    bmin[1] -= 1.0f - 0.01f * s.cell_height;
    // With 0.125 m cells the base drops by 0.99875 m, which is 7.99 cells. The lowest ground falls
    // in cell 7 and its top comes out at 8 cells, 1 m above the base and about 1 mm above its true
    // height. The upper bound leaves a walker's height and a metre more over the highest face.
    bmax[1] += s.agent_height + 1.0f;
    const float longest = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
    // Caps the grid's longer side by growing the cells. With 0.5 m cells and a limit of 1600, a
    // 1200 m side gives 0.75 m cells, while anything up to 800 m keeps 0.5 m. The inner max avoids
    // dividing by zero.
    s.cell_size = std::max(s.cell_size, longest / static_cast<float>(std::max(1, s.max_cells_per_side)));

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    // Metres become whole cells, rounded to the strict side: height and radius up, climb down. The
    // defaults give 1.8 / 0.125 = 14.4, so 15 cells of headroom, 3.2 or 3 cells of climb, and 0.6
    // or 1 cell of radius, which is 0.5 m of clearance in practice.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
    cfg.walkableClimb = static_cast<int>(std::floor(s.max_climb / s.cell_height));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
    // Twelve metres expressed in cells, so 24 with 0.5 m cells.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cell_size);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4;  // cells: keeps small islands such as a narrow terminal
    // Also in cells: regions smaller than this are merged into a neighbour where possible. With
    // 0.5 m cells, 400 cells are 100 square metres.
    cfg.mergeRegionArea = 400;
    // Six is Detour's own limit of vertices per polygon; a larger value makes the tile creation
    // fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.cell_size * 6;
    cfg.detailSampleMaxError = s.cell_height;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    Heightfield hf(rcAllocHeightfield());
    if (!hf.p || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "the voxel grid could not be allocated";
        return nullptr;
    }
    // Zero is Recast's null area. The next call marks the triangles within the slope limit and
    // leaves the others as they are, so the array has to start at zero.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb)) {
        error = "the walkable surfaces could not be rasterised";
        return nullptr;
    }
    // This filter makes low obstacles within climbing height walkable again, so it runs before the
    // ledge filter; afterwards it could bring back spans that filter had removed. The last filter
    // drops spans with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "the compact heightfield could not be built";
        return nullptr;
    }
    // Cut blockers before eroding, so that walkers keep their radius from them too.
    for (const WorldBox& b : input.blockers) {
        float ymin = 0;
        float ymax = 0;
        // The height range limits the cut to ground between the blocker's lowest and highest
        // corners, so a floor well above or below it stays walkable.
        const std::vector<float> poly = footprint(b, ymin, ymax);
        // Nine floats are three corners. A box flattened to a line or a point when seen from above
        // has no area to cut.
        if (poly.size() >= 9)
            rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(poly.size() / 3), ymin, ymax, RC_NULL_AREA, *chf);
    }
    // Erosion changes which cells are walkable, so it precedes the distance field, and the regions
    // are grown from that field. The first failure skips the remaining calls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "the walkable regions could not be built";
        return nullptr;
    }
    Contours cset(rcAllocContourSet());
    if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "the region contours could not be built";
        return nullptr;
    }
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "the polygon mesh could not be built";
        return nullptr;
    }
    // The earlier stages can succeed and still leave nothing, for example when a strip is narrower
    // than the eroded margin on both sides. Stopping here gives the cause instead of Detour's bare
    // refusal of an empty tile.
    if (pmesh->npolys == 0) {
        error = "no walkable ground is left once edges are kept clear for a walker of radius " +
                std::to_string(s.agent_radius) + " m";
        return nullptr;
    }
    PolyDetail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "the detail mesh could not be built";
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Must be set before the tile is made, which copies the flags. A polygon left at 0 would
        // match no include flag, and queries would pass over it.
        pmesh->flags[i] = kWalkFlag;
        // Detour uses the area as an index into the filter's cost table, so ordinary ground takes
        // entry 0.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    }

    // The parameters borrow the arrays of both meshes, so pmesh and dmesh have to live until the
    // tile is created. Fields not set below stay zero, which means one tile at grid position 0,0
    // without off-mesh links.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the cell counts of the same names in cfg.
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.max_climb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        // Detour refuses a tile whose vertices outgrow its 16-bit indices, so the counts help to
        // explain a failure.
        error = "the Detour tile could not be made (" + std::to_string(pmesh->nverts) + " vertices, " +
                std::to_string(pmesh->npolys) + " polygons)";
        return nullptr;
    }

    return from_detour_data(data, size, pmesh->npolys, cfg.cs, error);
}

std::unique_ptr<NavMesh> NavMesh::from_tile(const std::vector<unsigned char>& tile, int polygons, float cell_size,
                                            std::string& error) {
    error.clear();
    if (tile.empty()) {
        error = "the Detour tile is empty";
        return nullptr;
    }
    // Detour will own this block and release it with its own allocator, so the vector's memory
    // cannot be handed over directly.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) {
        error = "no memory for the Detour tile";
        return nullptr;
    }
    std::copy(tile.begin(), tile.end(), data);
    return from_detour_data(data, static_cast<int>(tile.size()), polygons, cell_size, error);
}

std::unique_ptr<NavMesh> NavMesh::from_detour_data(unsigned char* data, int size, int polygons, float cell_size,
                                                   std::string& error) {
    std::unique_ptr<NavMesh> out(new NavMesh());
    // Copied before init, because Detour writes polygon links into the data it is given. A later
    // copy would no longer match the tile as built.
    out->tile_.assign(data, data + size);
    out->mesh_ = dtAllocNavMesh();
    if (!out->mesh_ || dtStatusFailed(out->mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // the mesh takes the tile's data only when it succeeds
        error = "the Detour mesh could not be initialised";
        return nullptr;
    }
    out->query_ = dtAllocNavMeshQuery();
    // From here the mesh owns the data, so a failure frees nothing by hand: the destructor of out
    // releases the mesh and the tile with it.
    if (!out->query_ || dtStatusFailed(out->query_->init(out->mesh_, kMaxQueryNodes))) {
        error = "the Detour query could not be initialised";
        return nullptr;
    }
    out->filter_ = std::make_unique<dtQueryFilter>();
    out->filter_->setIncludeFlags(kWalkFlag);
    out->polygons_ = polygons;
    out->cell_size_ = cell_size;
    return out;
}

std::optional<NearestPoint> NavMesh::nearest(Vec3 p, Vec3 half_extents) const {
    const float c[3] = {p.x, p.y, p.z};
    const float ext[3] = {half_extents.x, half_extents.y, half_extents.z};
    dtPolyRef ref = 0;
    float out[3];
    // Detour reports success with a zero reference when no polygon lies in the search box, so both
    // have to be tested.
    if (dtStatusFailed(query_->findNearestPoly(c, ext, filter_.get(), &ref, out)) || ref == 0) return std::nullopt;
    return NearestPoint{ref, {out[0], out[1], out[2]}};
}

std::vector<PolyRef> NavMesh::find_corridor(const NearestPoint& start, const NearestPoint& end, bool& partial,
                                            Vec3& reached) const {
    std::vector<PolyRef> path(kMaxCorridor);
    int n = 0;
    const float s[3] = {start.point.x, start.point.y, start.point.z};
    const float e[3] = {end.point.x, end.point.y, end.point.z};
    const dtStatus st = query_->findPath(start.poly, end.poly, s, e, filter_.get(), path.data(), &n, kMaxCorridor);
    // On this return partial and reached keep whatever the caller put in them.
    if (dtStatusFailed(st) || n == 0) return {};
    path.resize(static_cast<std::size_t>(n));
    // Comparing the last polygon with the goal covers each way of falling short: no connection, a
    // used-up node pool or a full corridor buffer.
    partial = path.back() != end.poly;
    reached = end.point;
    if (partial) {
        float closest[3];
        if (dtStatusSucceed(query_->closestPointOnPoly(path.back(), e, closest, nullptr)))
            reached = {closest[0], closest[1], closest[2]};
    }
    return path;
}

std::vector<Vec3> NavMesh::straight_path(Vec3 start, Vec3 end, const PolyRef* corridor, int count) const {
    if (count <= 0) return {};
    // Three floats per corner. The polygon and flag outputs are not needed, so null is passed for
    // them below.
    std::vector<float> pts(static_cast<std::size_t>(kMaxCorners) * 3);
    int n = 0;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    if (dtStatusFailed(query_->findStraightPath(s, e, corridor, count, pts.data(), nullptr, nullptr, &n, kMaxCorners)))
        return {};
    std::vector<Vec3> out;
    const auto corners = static_cast<std::size_t>(n);
    out.reserve(corners);
    for (std::size_t i = 0; i < corners; ++i) out.push_back({pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]});
    return out;
}

}  // namespace cb::nav
