// The navigation runtime of a world: the mesh baked from the scene's NavSurface boxes, path
// queries, and the NavAgent simulation.
//
// When the mesh is baked: at the end of any frame in which walkable surfaces were added or
// removed (a scene load therefore bakes once, right after the new scene is built, before its
// first frame), or earlier at the first query that needs it. bake_navigation() bakes at once,
// for surfaces moved or switched on after they were added. With the default 0.5 m cells a
// 200 x 200 m city bakes in well under 200 ms; with a cache, a scene loaded before loads its mesh.
//
// Agents step once per frame after the components' frame calls, in the order they were added.
// Each steers toward the next corner of its path at its speed, slows so as to stop at its
// stopping distance, and stays on the mesh; there is no avoidance between agents.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core.h"
#include "runtime/navigation/nav_mesh.h"

namespace cb {

// Adds the navigation system to `world` (once; later calls change nothing). With a cache
// directory, baked meshes are kept there and a bake whose surfaces and settings match a kept
// mesh loads it instead (see nav_cache.h).
void install_navigation(World& world, const nav::BuildSettings& settings = {},
                        const std::filesystem::path& cache_dir = {});

// Bakes the mesh now from the active walkable surfaces; false when there is no mesh after it.
bool bake_navigation(World& world);

// The nearest point on the mesh within `max_distance` metres across and 3 m up or down.
std::optional<Vec3> nearest_navigation_point(World& world, Vec3 p, float max_distance = 2);

// The corners of a path from `from` to `to`, both included; empty when there is none.
std::vector<Vec3> find_navigation_path(World& world, Vec3 from, Vec3 to);

// The baked mesh, or null (for benchmarks and tests).
const nav::NavMesh* navigation_mesh(World& world);

}  // namespace cb
