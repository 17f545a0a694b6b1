/*
 * Breaks a MeshRenderer into basic shapes placed in the world and tests bounding spheres against a
 * view. The object's matrix from `world_matrix` goes into `add_parts`, which sizes and offsets it
 * for each shape; `make_part` then derives the centre and radius that `Frustum::may_see` takes.
 */
#include "runtime/render/scene_parts.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace cb::render::scene {

namespace {

glm::mat4 local_matrix(const Object& o) {
    return glm::translate(glm::mat4(1), to_glm(o.local_position())) * glm::mat4_cast(to_glm(o.local_rotation())) *
           glm::scale(glm::mat4(1), to_glm(o.local_scale()));
}

}  // namespace

// Climbs to the root on each call and keeps nothing, so a moved parent shows at once and the cost
// grows with the depth.
glm::mat4 world_matrix(const Object& o) {
    return o.parent() ? world_matrix(*o.parent()) * local_matrix(o) : local_matrix(o);
}

Part make_part(BasicShape shape, const glm::mat4& model, const Material* material) {
    // Every shape fits the unit cube about the origin: half the sum of the axes' lengths bounds
    // its corners whatever the scale and shear.
    const float radius =
        0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
    // The last column is where the model's origin lands. For an unrotated 2x4x4 box the radius is
    // 0.5 * (2 + 4 + 4) = 5, roomier than the true 3.
    return {shape, model, material, glm::vec3(model[3]), radius};
}

void add_parts(const MeshRenderer& r, const glm::mat4& object_matrix, std::vector<Part>& out) {
    const Vec3 s = r.size;
    auto part = [&](BasicShape shape, glm::vec3 offset, glm::vec3 scale) {
        // Offset before scale, so the offset is not multiplied by the part's size. The part points
        // at the renderer's own material, so the renderer must outlive it.
        out.push_back(make_part(shape, glm::scale(glm::translate(object_matrix, offset), scale), &r.material));
    };
    switch (r.shape) {
        case MeshShape::box:
            part(BasicShape::box, {}, to_glm(s));
            break;
        case MeshShape::cylinder:
            part(BasicShape::cylinder, {}, to_glm(s));
            break;
        case MeshShape::sphere:
            part(BasicShape::sphere, {}, to_glm(s));
            break;
        case MeshShape::plane:
            part(BasicShape::plane, {}, to_glm(s));
            break;
        case MeshShape::quad:
            part(BasicShape::quad, {}, to_glm(s));
            break;
        case MeshShape::wheel:
            part(BasicShape::wheel, {}, to_glm(s));
            break;
        case MeshShape::capsule: {
            // Round ends of the radius of the narrower side, a straight middle between them.
            const float radius = std::min(s.x, s.z) * 0.5f;
            // A size of (1, 3, 2) gives radius 0.5, middle 2 and ends at y = 1 and -1. When the
            // height is less than the width the middle is 0 and both ends sit at the origin.
            const float middle = std::max(s.y - 2 * radius, 0.0f);
            const float end = middle * 0.5f;
            part(BasicShape::cylinder, {}, {s.x, middle, s.z});
            part(BasicShape::hemisphere, {0, end, 0}, {s.x, 2 * radius, s.z});
            // The negative height turns the hemisphere upside down, which also mirrors its
            // winding.
            part(BasicShape::hemisphere, {0, -end, 0}, {s.x, -2 * radius, s.z});
            break;
        }
    }
}

Frustum::Frustum(const glm::mat4& m) {
    // GLM stores columns, so after the transpose t[i] is row i of the matrix.
    const glm::mat4 t = glm::transpose(m);
    // A point is inside when -w <= x <= w, and likewise for y and z; each bound is the last row
    // plus or minus another.
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With normals of length one the sums in `may_see` are true distances, comparable with a
    // radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
}

bool Frustum::may_see(glm::vec3 center, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
    return true;
}

}  // namespace cb::render::scene
