// What casts the sun's shadow in one draw, merged: the world-space triangles of every caster of
// the frame in one buffer, drawn into the shadow map in a single call. The casters are small
// (a car, a wheel, a figure, a tree: tens of triangles each), so drawn one by one the shadow
// map's cost was the calls themselves; transforming their few thousand vertices here costs far
// less, and the shadow is that of the same triangles. Boxes are closed, so only their faces
// turned to the sun are drawn (the nearest depth is theirs anyway): half the texels to fill.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "runtime/render/meshes.h"

namespace cb::render {

class ShadowCasters {
public:
    ShadowCasters();
    ~ShadowCasters();
    ShadowCasters(const ShadowCasters&) = delete;
    ShadowCasters& operator=(const ShadowCasters&) = delete;

    // Starts a draw's set of casters.
    void clear();
    // Adds `mesh`'s own triangles (not its lamps' lit faces) at `model`.
    void add(const MeshData& mesh, const glm::mat4& model);
    // Adds basic `shape` at `model`.
    void add(BasicShape shape, const glm::mat4& model);
    // How many casters were added since clear().
    [[nodiscard]] int count() const { return count_; }
    // Draws them all with the bound program (positions at attribute 0, already in the world).
    // `toward_sun`: the winding (GL_CW or GL_CCW) of a box's face turned to the sun in the map.
    void draw(unsigned toward_sun);

private:
    // Triangles that may be seen from either side, and boxes' faces wound as an unmirrored box's.
    struct Group {
        std::vector<glm::vec3> positions;
        std::vector<std::uint32_t> indices;
    };
    static void append(Group& to, const MeshData& mesh, const glm::mat4& model, bool turned);
    void upload_and_draw(const Group& group) const;

    std::array<MeshData, static_cast<std::size_t>(BasicShape::count_)> shapes_{};
    Group open_, closed_;
    int count_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace cb::render
