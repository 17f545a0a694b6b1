// The shapes a MeshRenderer can show, as triangle lists. Every shape fits the unit cube centred
// on the object's origin, so that the renderer's `size` scales it to its extent on each axis:
//   box       the cube itself
//   cylinder  round about Y, radius 0.5, from y -0.5 to 0.5
//   sphere    radius 0.5
//   plane     the square y = 0, facing up
//   quad      the square z = 0, facing -Z (toward a camera that looks along +Z)
//   wheel     a cylinder round about X (a wheel seen from the side of the bus)
//   hemisphere  the top half of the sphere, for the ends of a capsule
// A capsule is drawn as a cylinder between two hemispheres, so that its ends stay round.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace cb::render {

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4] = {1, 1, 1, 1};  // sRGB with alpha, multiplying the material's colour
};

// The triangles of one lamp of a model as it shines: its faces again, in the lamp's lit colour,
// drawn unlit over them while the lamp is on. They follow the mesh's own triangles in `indices`.
struct LampFaces {
    Lamp role;
    std::uint32_t first;  // in `indices`
    std::uint32_t count;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles: the mesh's own, then its lamps' lit faces
    std::vector<LampFaces> lamps;        // in the order of `first`

    // How many of `indices` are the mesh's own triangles (drawn always, and casting shadows).
    [[nodiscard]] std::size_t own_indices() const { return lamps.empty() ? indices.size() : lamps.front().first; }
};

enum class BasicShape { box, cylinder, sphere, plane, quad, wheel, hemisphere, count_ };

// The round shapes go round in kRoundSegments (a sphere in half as many rings), or in
// `round_segments` (a multiple of 4) for a coarser or finer one.
inline constexpr int kRoundSegments = 24;
[[nodiscard]] MeshData make_mesh(BasicShape shape);
[[nodiscard]] MeshData make_mesh(BasicShape shape, int round_segments);

}  // namespace cb::render
