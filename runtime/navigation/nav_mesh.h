// A navigation mesh built with Recast from walkable boxes, queried with Detour.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace cb::nav {

using PolyRef = unsigned int;  // dtPolyRef with 32-bit references (Debian's build)

// How the mesh is rasterised and who may walk it.
struct BuildSettings {
    float cell_size = 0.5f;      // metres; the horizontal resolution
    float cell_height = 0.125f;  // metres; a power-of-two fraction keeps flat ground exact
    float agent_height = 1.8f;
    float agent_radius = 0.3f;      // walkable ground is kept this far from edges
    float max_climb = 0.4f;         // steps up to this height (kerbs) are walkable
    float max_slope = 45;           // degrees
    int max_cells_per_side = 1600;  // beyond this the cells grow, so one bake stays fast
};

// An oriented box: its eight corners in world space, in the order of the local (x, y, z) signs
// (-,-,-), (+,-,-), (-,+,-), (+,+,-), (-,-,+), (+,-,+), (-,+,+), (+,+,+).
struct WorldBox {
    Vec3 corners[8];
};

struct BuildInput {
    std::vector<WorldBox> walkable;  // top faces are ground
    std::vector<WorldBox> blockers;  // footprints cut ground out
};

struct NearestPoint {
    PolyRef poly = 0;
    Vec3 point{};
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh; on failure returns null and says why in `error`. No walkable input gives
    // null with an empty error.
    static std::unique_ptr<NavMesh> build(const BuildInput& input, BuildSettings settings, std::string& error);
    // The mesh from the Detour tile a build made (`tile_data()`), as built; null with the reason
    // in `error` when Detour refuses the data.
    static std::unique_ptr<NavMesh> from_tile(const std::vector<unsigned char>& tile, int polygons, float cell_size,
                                              std::string& error);

    // The nearest point on the mesh within `half_extents` of `p`.
    [[nodiscard]] std::optional<NearestPoint> nearest(Vec3 p, Vec3 half_extents) const;
    // The polygon corridor from `start` to `end` (both on the mesh). Empty when there is none.
    // `partial` is set when the corridor stops short of `end`; `reached` is then the nearest
    // point to it on the corridor's last polygon.
    std::vector<PolyRef> find_corridor(const NearestPoint& start, const NearestPoint& end, bool& partial,
                                       Vec3& reached) const;
    // The straight path's corners through `corridor` from `start` to `end`, both included.
    [[nodiscard]] std::vector<Vec3> straight_path(Vec3 start, Vec3 end, const PolyRef* corridor, int count) const;

    [[nodiscard]] dtNavMeshQuery& query() const { return *query_; }
    [[nodiscard]] const dtQueryFilter& filter() const { return *filter_; }
    [[nodiscard]] int polygon_count() const { return polygons_; }
    [[nodiscard]] float cell_size() const { return cell_size_; }
    // The Detour tile the mesh was made from, byte for byte (what a cache keeps).
    [[nodiscard]] const std::vector<unsigned char>& tile_data() const { return tile_; }

private:
    NavMesh() = default;
    // Takes the tile (allocated with dtAlloc) on success and frees it on failure.
    static std::unique_ptr<NavMesh> from_detour_data(unsigned char* data, int size, int polygons, float cell_size,
                                                     std::string& error);
    std::vector<unsigned char> tile_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int polygons_ = 0;
    float cell_size_ = 0;
};

}  // namespace cb::nav
