// Baked meshes kept on disk: a scene loaded again takes its mesh from the cache, byte for byte
// the one a bake makes; changed surfaces bake afresh, and a damaged entry never reaches Detour.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "runtime/navigation/nav_cache.h"
#include "runtime/navigation/navigation_world.h"
#include "support/temp_dir.h"
#include "tests/runtime/navigation/nav_fixture.h"

namespace cb::test {
namespace {

// A flat box whose top face, at height 0, covers `area`.
nav::WorldBox flat(Area a) {
    nav::WorldBox b;
    // The bits of the index choose the corner: bit 0 the x side, bit 1 top or bottom, bit 2 the z
    // side. Index 5 is (x1, -1, z1) and index 7 is (x1, 0, z1).
    for (int i = 0; i < 8; ++i) b.corners[i] = {(i & 1) ? a.x1 : a.x0, (i & 2) ? 0.0f : -1.0f, (i & 4) ? a.z1 : a.z0};
    return b;
}

// The boxes touch at x = 20, and the second is a strip only 4 wide, so the mesh has more to it
// than one plain square.
nav::BuildInput plaza() { return {{flat({0, 0, 20, 20}), flat({20, 8, 40, 12})}, {}}; }

std::unique_ptr<nav::NavMesh> bake(const nav::BuildInput& in) {
    std::string error;
    // Built with default settings, the same empty braces the tests hand to the cache, so that the
    // key matches the mesh.
    auto mesh = nav::NavMesh::build(in, {}, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

std::string read_all(const std::filesystem::path& p) {
    // Binary mode and the stream buffer iterator give the bytes as they are, with no line ends
    // changed and no white space skipped.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(NavCache, AStoredMeshLoadsAsTheBakedOneAndAnotherInputMisses) {
    TempDir dir;
    const nav::NavCache cache(dir / "cache");
    const auto baked = bake(plaza());
    std::string problem;
    // A plain miss is a null result with no problem text. That sets it apart from a damaged entry,
    // which is also null but gives a reason.
    EXPECT_EQ(cache.load(plaza(), {}, problem), nullptr) << "nothing kept yet";
    EXPECT_TRUE(problem.empty());
    ASSERT_TRUE(cache.store(plaza(), {}, *baked, problem)) << problem;

    const auto loaded = cache.load(plaza(), {}, problem);
    ASSERT_TRUE(loaded) << problem;
    EXPECT_EQ(loaded->tile_data(), baked->tile_data());
    EXPECT_EQ(loaded->polygon_count(), baked->polygon_count());
    EXPECT_EQ(loaded->cell_size(), baked->cell_size());
    // Equal bytes are not enough: the loaded mesh must also answer queries. The point lies on the
    // narrow strip, and both meshes must find the same polygon there.
    const auto a = loaded->nearest({30, 0, 10}, nav::kNearExtents);
    const auto b = baked->nearest({30, 0, 10}, nav::kNearExtents);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->poly, b->poly);

    nav::BuildInput moved = plaza();
    // Corner 7 of the strip moves from x = 40 to 40.001. The key must follow the exact
    // coordinates, or a changed scene would get an old mesh.
    moved.walkable[1].corners[7].x += 0.001f;  // one corner a millimetre off
    EXPECT_EQ(cache.load(moved, {}, problem), nullptr);
    EXPECT_TRUE(problem.empty());
    nav::BuildSettings finer;
    finer.cell_size = 0.3f;
    EXPECT_EQ(cache.load(plaza(), finer, problem), nullptr) << "settings are part of the key";
    // Different inputs have different paths, so storing one does not overwrite the other.
    EXPECT_NE(cache.entry_path(plaza(), {}), cache.entry_path(moved, {}));
}

TEST(NavCache, ADamagedEntryIsRefusedWithItsReason) {
    TempDir dir;
    const nav::NavCache cache(dir.path());
    const auto baked = bake(plaza());
    std::string problem;
    ASSERT_TRUE(cache.store(plaza(), {}, *baked, problem));
    const auto path = cache.entry_path(plaza(), {});
    const std::string good = read_all(path);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // Flipping one bit keeps the length the same, so the size alone cannot give this damage away.
    flipped[flipped.size() / 2] ^= 0x40;  // inside the tile
    const std::vector<Case> cases{
        {"a flipped byte", flipped},
        {"cut short", good.substr(0, good.size() - 100)},
        {"cut inside the key", good.substr(0, 20)},
        {"not an entry", std::string(good.size(), 'x')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // The whole entry is overwritten for every case, so no damage carries over into the next.
        write_file(path, c.bytes);
        EXPECT_EQ(cache.load(plaza(), {}, problem), nullptr) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(NavCache, ASceneLoadedAgainTakesItsMeshFromTheCacheAndADamagedOneIsBakedAgain) {
    TempDir dir;
    // Every run has a new world and its own log, so the cache directory is the only thing that
    // links one run to the next.
    auto run = [&](TestLog& log) {
        World world{Services{.log = &log}};
        install_navigation(world, {}, dir / "cache");
        Object& o = world.create("Plaza");
        // The surface is 1 high and centred at -0.5, which puts its top at height 0.
        o.set_position({10, -0.5f, 10});
        o.add<NavSurface>().size = {20, 1, 20};
        world.step_frame(kFrameUs);
        const auto* mesh = navigation_mesh(world);
        // The bytes are returned by value because the mesh belongs to the world, which ends with
        // this call. No mesh gives an empty vector.
        return mesh ? mesh->tile_data() : std::vector<unsigned char>{};
    };
    TestLog first;
    const auto baked = run(first);
    ASSERT_FALSE(baked.empty());
    std::vector<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir / "cache")) entries.push_back(e.path());
    ASSERT_EQ(entries.size(), 1u) << "one entry, nothing left aside";

    TestLog second;
    EXPECT_EQ(run(second), baked);
    // Taking the mesh from the cache is silent, so any line here would mean trouble with the
    // entry.
    EXPECT_TRUE(second.lines.empty());

    write_file(entries[0], "damaged");
    TestLog third;
    EXPECT_EQ(run(third), baked);
    // Damage costs one warning and a new bake; the scene still gets the same mesh as before.
    EXPECT_EQ(third.count(LogLevel::warning), 1);
    EXPECT_TRUE(third.contains("baked afresh"));
    TestLog fourth;
    EXPECT_EQ(run(fourth), baked);
    EXPECT_TRUE(fourth.lines.empty()) << "the bake replaced the damaged entry";
}

}  // namespace
}  // namespace cb::test
