// What the scene pass draws, gathered from the world: each MeshRenderer as one or more parts (a
// basic shape or a named mesh, with its full matrix and a sphere that holds it), and the view's
// box that decides which of them can be seen.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core.h"
#include "platform/render.h"
#include "runtime/render/mesh_buffers.h"
#include "runtime/render/meshes.h"

namespace cb::render::scene {

struct StaticBatch;

inline glm::quat to_glm(Quat q) { return {q.w, q.x, q.y, q.z}; }
inline glm::vec3 to_glm(Vec3 v) { return {v.x, v.y, v.z}; }

// The object's matrix in the world, its parents' included.
[[nodiscard]] glm::mat4 world_matrix(const Object& o);

// One shape to draw: which mesh, its full matrix, its material, and a sphere that holds it.
struct Part {
    BasicShape shape;  // count_ for a named mesh
    glm::mat4 model;
    const Material* material;
    glm::vec3 center{};
    float radius = 0;
    const MeshBuffers* named = nullptr;             // the named mesh's buffers, else the shape's
    float distance = 0;                             // from the eye, for the drawing order
    const std::vector<LampFaces>* lamps = nullptr;  // the named mesh's lamps, when one of them shines
    std::uint32_t lit_lamps = 0;
    bool sun_shadowed = false;           // within the sun's shadow map, so it takes the shadows
    const StaticBatch* batch = nullptr;  // a batch of what stays put, drawn whole (`named` its buffers)
};

[[nodiscard]] Part make_part(BasicShape shape, const glm::mat4& model, const Material* material);
// The parts `r` is drawn as, at `object_matrix`, added to `out`.
void add_parts(const MeshRenderer& r, const glm::mat4& object_matrix, std::vector<Part>& out);

// The six planes of a view's box (each as normal and offset, inside where the sum is positive),
// taken from its view-projection matrix.
struct Frustum {
    std::array<glm::vec4, 6> planes{};

    explicit Frustum(const glm::mat4& m);
    [[nodiscard]] bool may_see(glm::vec3 center, float radius) const;
};

// The outward normals of the box mesh's faces, in the order of its indices (meshes.cpp), six
// indices each.
constexpr std::array<glm::vec3, 6> kBoxFaces{{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};

}  // namespace cb::render::scene
