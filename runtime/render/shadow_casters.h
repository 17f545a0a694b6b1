// What casts the sun's shadow in one draw, merged: the world-space triangles of every caster of
// the frame in one buffer, drawn into the shadow map in two calls. The casters are small (a car,
// a wheel, a figure, a tree: tens of triangles each), so drawn one by one their calls cost more
// than transforming their few thousand vertices here, and the shadow is that of the same
// triangles.
//
// The closed pieces of a mesh (where every edge is shared by two of the piece's triangles, wound
// the opposite ways: a box, and each solid a model is made of) are drawn by their faces turned to
// the sun alone: a ray from the sun meets a closed piece's near faces before its far ones, so the
// nearest depth is the same, for half the triangles to fill. The rest is drawn from both sides.
// Which pieces are closed, and which way round they wind, is found once a mesh.
//
// A round basic shape (a cylinder, a sphere, a capsule's ends) goes round in as few sides as keep
// its outline within an eighth of a texel of the round one: a figure's arm, two texels across,
// takes a few dozen triangles where the view's own needs hundreds, for the same shadow.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "runtime/render/meshes.h"

namespace cb::render {

// Of each own triangle of `mesh`, sorted into pieces by the edges they share: 0 in a piece that
// is not closed (an edge of it crossed more often one way than the other, or no volume bounded),
// else +1 where its piece winds outward by the right hand and -1 where it winds inward. A
// triangle with two corners in one place covers nothing and is a piece of its own.
[[nodiscard]] std::vector<int> closed_piece_windings(const MeshData& mesh);

class ShadowCasters {
public:
    // `texel`: the shadow map's texel, in metres.
    explicit ShadowCasters(float texel);
    ~ShadowCasters();
    ShadowCasters(const ShadowCasters&) = delete;
    ShadowCasters& operator=(const ShadowCasters&) = delete;

    // Starts a draw's set of casters.
    void clear();
    // Adds `mesh`'s own triangles (not its lamps' lit faces) at `model`; `version` changes
    // whenever the mesh at that address is another.
    void add(const MeshData& mesh, std::uint64_t version, const glm::mat4& model);
    // Adds basic `shape` at `model`.
    void add(BasicShape shape, const glm::mat4& model);
    // How many casters were added since clear().
    [[nodiscard]] int count() const { return count_; }
    // Of their triangles, those drawn from both sides and those of closed pieces.
    [[nodiscard]] std::size_t open_triangles() const { return open_.size() / 3; }
    [[nodiscard]] std::size_t closed_triangles() const { return closed_.size() / 3; }
    // Draws them all with the bound program (positions at attribute 0, already in the world).
    // `toward_sun`: the winding (GL_CW or GL_CCW) in the map of an unmirrored box's faces
    // turned to the sun.
    void draw(unsigned toward_sun);

private:
    // Of each own triangle of a mesh: 0 in a piece that is not closed, else +1 where its piece
    // winds outward by the right hand and -1 where it winds inward.
    struct Windings {
        std::uint64_t version = 0;
        std::vector<int> of_triangle;
    };
    const Windings& windings(const MeshData& mesh, std::uint64_t version);
    void add_with(const MeshData& mesh, const Windings& w, const glm::mat4& model);

    static constexpr std::array<int, 4> kRounds{8, 12, 16, kRoundSegments};  // sides to choose from
    float texel_;
    std::array<std::array<MeshData, kRounds.size()>, static_cast<std::size_t>(BasicShape::count_)> shapes_{};
    std::unordered_map<const MeshData*, Windings> windings_;
    int box_winding_ = 0;  // of an unmirrored box, as the closed pieces are kept
    std::vector<glm::vec3> positions_;
    std::vector<std::uint32_t> open_, closed_;  // closed: wound as an unmirrored box's faces
    std::vector<std::uint32_t> indices_;        // both, as uploaded
    int count_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace cb::render
