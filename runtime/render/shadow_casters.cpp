/*
 * Gathers the shadow casters of a frame into one list of transformed corners and draws them in at
 * most two calls. Each mesh is first split into pieces joined by shared edges, and the pieces that
 * close around a volume are told from the open ones. Closed pieces are brought to one winding, so
 * half their faces can be culled; open ones are drawn from both sides. The order of use is
 * clear(), then add() for each caster, then draw().
 */
#include "runtime/render/shadow_casters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <utility>

#include "runtime/render/gl.h"

namespace cb::render {

// The corners are compared by where they are, to a tenth of a millimetre: a model repeats a
// corner for each of its faces.
std::vector<int> closed_piece_windings(const MeshData& mesh) {
    using Corner = std::array<long long, 3>;
    // Whole numbers make the comparison exact and give the edge map a strict order, which raw
    // floats with tiny differences would not.
    auto corner = [&](std::uint32_t i) {
        const Vertex& v = mesh.vertices[i];
        return Corner{std::llround(v.position[0] * 1e4), std::llround(v.position[1] * 1e4),
                      std::llround(v.position[2] * 1e4)};
    };
    const std::size_t triangles = mesh.own_indices() / 3;
    std::vector<std::size_t> piece(triangles);
    std::iota(piece.begin(), piece.end(), std::size_t{0});
    // Finds the triangle that stands for t's piece, shortening the chain on the way so that later
    // lookups stay quick.
    auto root = [&](std::size_t t) {
        while (piece[t] != t) t = piece[t] = piece[piece[t]];
        return t;
    };
    struct Edge {
        std::size_t triangle;
        int balance;  // +1 for each crossing from the lesser corner, -1 for each back
    };
    std::map<std::pair<Corner, Corner>, Edge> edges;
    std::vector<double> volume(triangles, 0.0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::array<Corner, 3> c{corner(mesh.indices[3 * t]), corner(mesh.indices[3 * t + 1]),
                                      corner(mesh.indices[3 * t + 2])};
        // A triangle that collapses after rounding joins nothing and adds no volume, so it ends
        // with winding 0.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const Corner& from = c[k];
            const Corner& to = c[(k + 1) % 3];
            const auto key = from < to ? std::pair{from, to} : std::pair{to, from};
            auto [at, fresh] = edges.try_emplace(key, Edge{t, 0});
            // Two neighbours wound alike cross their edge in opposite directions and leave 0; a
            // lone triangle leaves 1 or -1, and two crossing the same way leave 2 or -2.
            at->second.balance += from < to ? 1 : -1;
            if (!fresh) piece[root(t)] = root(at->second.triangle);
        }
        auto point = [](const Corner& p) { return glm::dvec3(p[0], p[1], p[2]); };
        // Six times the signed volume between the triangle and the origin: (1,0,0), (0,1,0),
        // (0,0,1) gives 1. Over a closed piece the origin cancels out, and the sum is positive
        // when its faces run counter-clockwise seen from outside.
        volume[t] = glm::dot(point(c[0]), glm::cross(point(c[1]), point(c[2])));
    }
    std::vector<double> piece_volume(triangles, 0.0);
    std::vector<bool> open(triangles, false);
    // Summed only now, since a triangle's root can change until every edge has been joined.
    for (std::size_t t = 0; t < triangles; ++t) piece_volume[root(t)] += volume[t];
    for (const auto& [key, edge] : edges)
        if (edge.balance != 0) open[root(edge.triangle)] = true;
    std::vector<int> winding(triangles, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::size_t p = root(t);
        // A closed piece without volume, such as two triangles back to back, has no inside and
        // stays 0.
        if (!open[p] && piece_volume[p] != 0) winding[t] = piece_volume[p] > 0 ? 1 : -1;
    }
    return winding;
}

ShadowCasters::ShadowCasters(float texel) : texel_(texel) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers this binding, so draw() gets the index buffer back by binding the
    // array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindVertexArray(0);
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        for (std::size_t k = 0; k < kRounds.size(); ++k)
            shapes_[i][k] = make_mesh(static_cast<BasicShape>(i), kRounds[k]);
    // The box's winding is the reference for all closed pieces, so the shapes must be made first.
    box_winding_ = windings(shapes_[static_cast<std::size_t>(BasicShape::box)].back(), 0).of_triangle.front();
}

ShadowCasters::~ShadowCasters() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

void ShadowCasters::clear() {
    positions_.clear();
    open_.clear();
    closed_.clear();
    count_ = 0;
}

// Windings are kept by the mesh's address and worked out again when the version or the triangle
// count differs; clear() leaves them in place.
const ShadowCasters::Windings& ShadowCasters::windings(const MeshData& mesh, std::uint64_t version) {
    auto [at, fresh] = windings_.try_emplace(&mesh);
    Windings& w = at->second;
    if (fresh || w.version != version || w.of_triangle.size() != mesh.own_indices() / 3) {
        w.version = version;
        w.of_triangle = closed_piece_windings(mesh);
    }
    return w;
}

void ShadowCasters::add_with(const MeshData& mesh, const Windings& w, const glm::mat4& model) {
    // Taken before the corners are appended, because it shifts the mesh's own indices to their
    // place in the shared list.
    const auto base = static_cast<std::uint32_t>(positions_.size());
    for (const Vertex& v : mesh.vertices)
        positions_.emplace_back(model * glm::vec4(v.position[0], v.position[1], v.position[2], 1));
    // Closed pieces are kept wound as an unmirrored box's faces: the others swap two corners.
    const int mirror = glm::determinant(glm::mat3(model)) < 0 ? -1 : 1;
    for (std::size_t t = 0; t < w.of_triangle.size(); ++t) {
        const std::uint32_t a = base + mesh.indices[3 * t], b = base + mesh.indices[3 * t + 1],
                            c = base + mesh.indices[3 * t + 2];
        const int winding = w.of_triangle[t];
        if (winding == 0) {
            open_.insert(open_.end(), {a, b, c});
        } else if (winding * mirror == box_winding_) {
            closed_.insert(closed_.end(), {a, b, c});
        } else {
            // With a box winding of 1, a piece of winding 1 under a mirroring model gives -1 and
            // lands here, where swapping b and c turns it back.
            closed_.insert(closed_.end(), {a, c, b});
        }
    }
    ++count_;
}

void ShadowCasters::add(const MeshData& mesh, std::uint64_t version, const glm::mat4& model) {
    add_with(mesh, windings(mesh, version), model);
}

void ShadowCasters::add(BasicShape shape, const glm::mat4& model) {
    // The shape's largest radius (it fits the unit cube), and the sides that keep a polygon of
    // that radius within an eighth of a texel of its circle.
    const float radius = 0.5f * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                          glm::length(glm::vec3(model[2]))});
    // With radius 1 and a texel of 0.1 the limit is 0.0125: 16 sides stray by 0.019 and the search
    // goes on, while 24 stray by 0.0086 and would do. The last count is used even if it strays
    // further.
    std::size_t round = 0;
    while (round + 1 < kRounds.size() &&
           radius * (1 - std::cos(std::numbers::pi_v<float> / static_cast<float>(kRounds[round]))) > texel_ / 8)
        ++round;
    const MeshData& mesh = shapes_[static_cast<std::size_t>(shape)][round];
    add_with(mesh, windings(mesh, 0), model);
}

void ShadowCasters::draw(unsigned toward_sun) {
    if (positions_.empty()) return;
    // Open triangles come first and closed ones after, so one index buffer serves both draws.
    indices_.assign(open_.begin(), open_.end());
    indices_.insert(indices_.end(), closed_.begin(), closed_.end());
    glBindVertexArray(vao_);
    // New storage every draw, so that the GL never waits for a draw still reading the last one.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions_.size() * sizeof(glm::vec3)), positions_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    // Open pieces may show either side to the sun, so this draw must come before culling is
    // switched on.
    if (!open_.empty()) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(open_.size()), GL_UNSIGNED_INT, nullptr);
    if (!closed_.empty()) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(toward_sun);
        // The offset is in bytes: after 6 open indices the closed ones start at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(closed_.size()), GL_UNSIGNED_INT,
                       buffer_offset(open_.size() * sizeof(std::uint32_t)));
        // Puts back the GL's default front face and leaves culling off for whatever is drawn next.
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(0);
}

}  // namespace cb::render
