// Which pieces of a mesh the shadow map may draw by their faces turned to the sun alone: the
// closed ones, and which way round each winds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/render/meshes.h"
#include "runtime/render/shadow_casters.h"

namespace cb::test {
namespace {

using render::BasicShape;
using render::closed_piece_windings;
using render::make_mesh;
using render::MeshData;

// `mesh` with every triangle wound the other way round.
MeshData turned(MeshData mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    return mesh;
}

// `b`'s vertices and triangles after `a`'s, as a model made of two solids is.
MeshData joined(MeshData a, const MeshData& b) {
    const auto base = static_cast<std::uint32_t>(a.vertices.size());
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (std::uint32_t i : b.indices) a.indices.push_back(base + i);
    return a;
}

TEST(ClosedPieces, ABoxIsClosedAndTurningItTurnsItsWinding) {
    const std::vector<int> box = closed_piece_windings(make_mesh(BasicShape::box));
    ASSERT_EQ(box.size(), 12u);
    EXPECT_NE(box.front(), 0);
    EXPECT_TRUE(std::all_of(box.begin(), box.end(), [&](int w) { return w == box.front(); }));
    const std::vector<int> back = closed_piece_windings(turned(make_mesh(BasicShape::box)));
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [&](int w) { return w == -box.front(); }));
}

// A sphere's pole triangles have two corners at the pole: they cover nothing, and the rest is
// closed. Half a sphere is a dome, open at its rim, seen from inside as well as out.
TEST(ClosedPieces, ASphereIsClosedAndADomeIsNot) {
    const MeshData sphere = make_mesh(BasicShape::sphere);
    const std::vector<int> w = closed_piece_windings(sphere);
    const auto closed = std::count_if(w.begin(), w.end(), [](int x) { return x != 0; });
    EXPECT_EQ(closed, static_cast<long>(w.size()) - 2L * render::kRoundSegments) << "all but the poles' own";
    const std::vector<int> dome = closed_piece_windings(make_mesh(BasicShape::hemisphere));
    EXPECT_TRUE(std::all_of(dome.begin(), dome.end(), [](int x) { return x == 0; }));
}

// A model of a closed solid and a loose face: the solid is closed, the face (which the sun may
// meet from behind) is not, and a second solid wound the other way is told apart.
TEST(ClosedPieces, EachPieceOfAModelIsJudgedAlone) {
    MeshData box = make_mesh(BasicShape::box);
    MeshData quad = make_mesh(BasicShape::quad);
    for (render::Vertex& v : quad.vertices) v.position[0] += 3;
    MeshData back = turned(make_mesh(BasicShape::box));
    for (render::Vertex& v : back.vertices) v.position[2] += 3;
    const std::vector<int> w = closed_piece_windings(joined(joined(box, quad), back));
    ASSERT_EQ(w.size(), 12u + 2u + 12u);
    const int outward = closed_piece_windings(box).front();
    for (std::size_t t = 0; t < 12; ++t) EXPECT_EQ(w[t], outward) << t;
    EXPECT_EQ(w[12], 0);
    EXPECT_EQ(w[13], 0);
    for (std::size_t t = 14; t < w.size(); ++t) EXPECT_EQ(w[t], -outward) << t;
}

// A box with a hole (one face left out) is open, and so is one with a face wound the wrong way.
TEST(ClosedPieces, ABoxWithAFaceMissingOrTurnedIsOpen) {
    MeshData holed = make_mesh(BasicShape::box);
    holed.indices.resize(holed.indices.size() - 6);
    const std::vector<int> a = closed_piece_windings(holed);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int x) { return x == 0; }));
    MeshData wrong = make_mesh(BasicShape::box);
    std::swap(wrong.indices[1], wrong.indices[2]);
    std::swap(wrong.indices[4], wrong.indices[5]);
    const std::vector<int> b = closed_piece_windings(wrong);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](int x) { return x == 0; }));
}

}  // namespace
}  // namespace cb::test
