/*
 * Builds the basic shapes as indexed triangles. make_mesh picks a builder by shape: the flat ones
 * are put together from add_quad, the round ones from sines and cosines over a number of segments.
 * Wheel and hemisphere reuse the cylinder and sphere builders with other arguments. Vertices are
 * repeated wherever two faces need different normals or texture coordinates at the same place.
 */
#include "runtime/render/meshes.h"

#include <cmath>
#include <numbers>

namespace cb::render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Corners must go round the face in order, since the two triangles share the diagonal from corner
// 0 to corner 2. Indices are offset by the vertices already there: a second quad starts at 4 and
// adds 4, 5, 6, 4, 6, 7. The vertex colour is left at its white default.
void add_quad(MeshData& m, const float (&p)[4][3], const float (&n)[3]) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({{p[i][0], p[i][1], p[i][2]}, {n[0], n[1], n[2]}, {uv[i][0], uv[i][1]}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    // Each face: four corners going round, and its outward normal.
    add_quad(m, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
    add_quad(m, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
    add_quad(m, {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}}, {1, 0, 0});
    add_quad(m, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {-1, 0, 0});
    add_quad(m, {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}}, {0, 1, 0});
    add_quad(m, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
    return m;
}

MeshData plane() {
    MeshData m;
    add_quad(m, {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, {0, 1, 0});
    return m;
}

MeshData quad() {
    MeshData m;
    add_quad(m, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 0, -1});
    return m;
}

// Round about Y; `swap_xy` turns it to lie round about X.
MeshData cylinder(bool swap_xy, int segments) {
    MeshData m;
    auto put = [&](float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        // Position and normal are swapped together, so the lighting still matches the turned
        // surface.
        if (swap_xy) {
            std::swap(x, y);
            std::swap(nx, ny);
        }
        m.vertices.push_back({{x, y, z}, {nx, ny, nz}, {u, v}});
    };
    const auto round = static_cast<std::uint32_t>(segments);
    // The loop runs one step past the last segment: the closing column lies on the first but has u
    // 1 instead of 0, so a texture does not run backwards across the seam. 24 segments give 25
    // columns.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        put(0.5f * c, -0.5f, 0.5f * s, c, 0, s, u, 1);
        put(0.5f * c, 0.5f, 0.5f * s, c, 0, s, u, 0);
    }
    for (std::uint32_t i = 0; i < round; ++i) {
        // Column i holds its lower vertex at 2i and its upper one at 2i + 1, so segment 3 uses 6,
        // 7, 9 and 6, 9, 8.
        const std::uint32_t b = i * 2;
        for (std::uint32_t k : {b, b + 1, b + 3, b, b + 3, b + 2}) m.indices.push_back(k);
    }
    for (float y : {-0.5f, 0.5f}) {
        // Read before the centre is added, so it is that vertex's own index; the rim follows from
        // center + 1. The caps cannot share the side's vertices, whose normals point outward
        // rather than along the axis.
        const auto center = static_cast<std::uint32_t>(m.vertices.size());
        put(0, y, 0, 0, y > 0 ? 1.0f : -1.0f, 0, 0.5f, 0.5f);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float c = std::cos(a), s = std::sin(a);
            put(0.5f * c, y, 0.5f * s, 0, y > 0 ? 1.0f : -1.0f, 0, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
        }
        for (std::uint32_t i = 0; i < round; ++i)
            for (std::uint32_t k : {center, center + 1 + i, center + 2 + i}) m.indices.push_back(k);
    }
    return m;
}

// Latitude rings (half as many as `segments` round the equator) from the top pole down to
// `last_ring` (of the rings: the bottom pole).
MeshData sphere(int last_ring, int segments) {
    MeshData m;
    const int rings = segments / 2;
    for (int r = 0; r <= last_ring; ++r) {
        // The angle is measured over the full sphere's rings even when last_ring stops early, so a
        // hemisphere of 24 segments ends at ring 6 of 12, on the equator, with v at 0.5.
        const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float y = std::cos(polar), ring = std::sin(polar);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float x = ring * std::cos(a), z = ring * std::sin(a);
            m.vertices.push_back({{0.5f * x, 0.5f * y, 0.5f * z},
                                  {x, y, z},
                                  {static_cast<float>(i) / static_cast<float>(segments),
                                   static_cast<float>(r) / static_cast<float>(rings)}});
        }
    }
    // Each ring has the same number of vertices, even at a pole where they coincide, so one stride
    // serves throughout. With 24 segments the row is 25: ring 1, segment 2 gives a = 27 and b =
    // 52.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(last_ring); ++r)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = r * row + i, b = a + row;
            for (std::uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) m.indices.push_back(k);
        }
    return m;
}

}  // namespace

MeshData make_mesh(BasicShape shape) { return make_mesh(shape, kRoundSegments); }

MeshData make_mesh(BasicShape shape, int round_segments) {
    switch (shape) {
        case BasicShape::box:
            return box();
        case BasicShape::cylinder:
            return cylinder(false, round_segments);
        case BasicShape::sphere:
            return sphere(round_segments / 2, round_segments);
        case BasicShape::plane:
            return plane();
        case BasicShape::quad:
            return quad();
        case BasicShape::wheel:
            return cylinder(true, round_segments);
        case BasicShape::hemisphere:
            // This is where the multiple of 4 matters: 10 segments would give 5 rings and a last
            // ring of 2, ending at 72 degrees from the pole, short of the equator.
            return sphere(round_segments / 4, round_segments);
        case BasicShape::count_:
            break;
    }
    // Reached for count_ or a value outside the enum, so the caller still gets a mesh it can draw.
    return box();
}

}  // namespace cb::render
