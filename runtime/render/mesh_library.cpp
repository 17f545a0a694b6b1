/*
 * Checks a mesh, measures its bounding sphere and stores it under its name. The checks come before
 * entries_ is touched, which is what leaves the old mesh in place on a refusal. A pointer from
 * find outlives the adding of other names, but its contents change when its own name is added
 * again.
 */
#include "runtime/render/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb::render {

bool MeshLibrary::add(std::string name, MeshData mesh) {
    if (mesh.indices.size() % 3 != 0) return false;
    for (const std::uint32_t i : mesh.indices)
        if (i >= mesh.vertices.size()) return false;
    // The lamps' faces follow one another to the end of the indices, whole triangles each.
    std::size_t next = mesh.own_indices();
    // With 12 indices, 6 of them the mesh's own, and two lamps of 3, next goes 6, 9, 12 and ends
    // on the size. Testing next against the size first keeps the unsigned subtraction from
    // wrapping.
    for (const LampFaces& lamp : mesh.lamps) {
        if (lamp.first != next || next > mesh.indices.size() || lamp.count % 3 != 0 ||
            lamp.count > mesh.indices.size() - next)
            return false;
        next += lamp.count;
    }
    if (next != mesh.indices.size()) return false;
    Entry e;
    // The middle of the bounding box, and the farthest vertex from it.
    if (!mesh.vertices.empty()) {
        float low[3], high[3];
        for (int k = 0; k < 3; ++k) low[k] = high[k] = mesh.vertices.front().position[k];
        for (const Vertex& v : mesh.vertices)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], v.position[k]);
                high[k] = std::max(high[k], v.position[k]);
            }
        for (int k = 0; k < 3; ++k) e.center[k] = 0.5f * (low[k] + high[k]);
        float far2 = 0;
        for (const Vertex& v : mesh.vertices) {
            const float dx = v.position[0] - e.center[0], dy = v.position[1] - e.center[1],
                        dz = v.position[2] - e.center[2];
            far2 = std::max(far2, dx * dx + dy * dy + dz * dz);
        }
        e.radius = std::sqrt(far2);
    }
    e.data = std::move(mesh);
    // The counter is shared by all names and starts at 1, so no two stored meshes have the same
    // version.
    e.version = ++next_version_;
    entries_.insert_or_assign(std::move(name), std::move(e));
    return true;
}

const MeshLibrary::Entry* MeshLibrary::find(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace cb::render
