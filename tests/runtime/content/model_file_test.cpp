// Models from glTF files: the committed models load, glTF's right-handed space is mirrored into
// the game's, colours come from the materials, and a missing, damaged or oddly named model is
// one warning and no mesh (the renderer draws the stand-in shape).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gltf_writer.h"
#include "platform/render.h"
#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/render/mesh_library.h"
#include "support/temp_dir.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

const std::string kModels = std::string(CITYBUS_SOURCE_DIR) + "/assets/models";

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One triangle standing in glTF's plane x = 1, facing +X (the model's left), in a material whose
// linear base colour is sRGB (0.5, 1, 0); `extra` is spliced into the JSON's top level.
std::string triangle_gltf(const std::string& indices_count = "3", const std::string& extra = "",
                          const std::string& nodes = R"([{"mesh": 0}])") {
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" + nodes +
           R"(, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.21404114, 1, 0, 1]}}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [1, 0, 0], "max": [1, 1, 1]},
                {"bufferView": 1, "componentType": 5123, "count": )" +
           indices_count + R"(, "type": "SCALAR"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "buffers": [{"byteLength": 44,
               "uri": "data:application/octet-stream;base64,AACAPwAAAAAAAAAAAACAPwAAgD8AAAAAAACAPwAAAAAAAIA/AAABAAIAAAA="}])" +
           extra + "}";
}

TEST(ModelFile, MirrorsGltfSpaceIntoTheGameAndColoursByMaterial) {
    std::string error;
    const auto mesh = content::decode_gltf(bytes_of(triangle_gltf()), false, "", error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertices.size(), 3u);
    ASSERT_EQ(mesh->indices.size(), 3u);
    for (const render::Vertex& v : mesh->vertices) {
        EXPECT_FLOAT_EQ(v.position[0], -1);  // glTF's +X is the model's left: the game's -X
        // Without normals in the file, the face's own: toward the model's left.
        EXPECT_NEAR(v.normal[0], -1, 1e-6);
        EXPECT_NEAR(v.color[0], 0.5f, 1e-3);
        EXPECT_NEAR(v.color[1], 1, 1e-6);
        EXPECT_NEAR(v.color[2], 0, 1e-6);
    }
}

TEST(ModelFile, TheWritersBoxComesBackWhereItWasPutFacingOutward) {
    citybus::assets::ModelWriter writer;
    writer.box({1, 0, 0}, {2, 0.5f, 0}, {1, 1, 1});  // right of the origin, in the game's space
    const std::vector<std::uint8_t> glb = writer.glb("box");
    std::string error;
    const auto mesh = content::decode_gltf(glb, true, "", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->indices.size(), 36u);
    for (const render::Vertex& v : mesh->vertices) {
        EXPECT_NEAR(v.position[0], 2, 0.5f + 1e-5f);
        EXPECT_NEAR(v.color[0], 1, 1e-5);
    }
    // Every triangle winds about its normal as the renderer's own box does (runtime/render/meshes.cpp).
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const auto& a = mesh->vertices[mesh->indices[t]].position;
        const auto& b = mesh->vertices[mesh->indices[t + 1]].position;
        const auto& c = mesh->vertices[mesh->indices[t + 2]].position;
        const auto& n = mesh->vertices[mesh->indices[t]].normal;
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        EXPECT_GT(x[0] * n[0] + x[1] * n[1] + x[2] * n[2], 0) << "triangle " << t / 3;
    }
}

// A lamp is its material's role: its faces as they are when off among the mesh's own triangles,
// and again, in its emissive colour, as the lamp's lit faces after them.
TEST(ModelFile, ALampsFacesComeAgainInItsLitColourAfterTheMeshsOwnTriangles) {
    citybus::assets::ModelWriter writer;
    writer.box({0.5f, 0.5f, 0.5f}, {0, 1, 0}, {2, 2, 2});
    writer.lamp("brake", {0.4f, 0, 0}, {1, 0.2f, 0}, {0.8f, 0.5f, -1.02f}, {0.3f, 0.2f, 0.04f});
    writer.lamp("indicator_left", {0.6f, 0.4f, 0}, {1, 0.7f, 0}, {-0.8f, 1, -1.02f}, {0.2f, 0.1f, 0.04f});
    std::string error;
    const auto mesh = content::decode_gltf(writer.glb("lamps"), true, "", error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->own_indices(), 3 * 36u) << "the box and both lamps as they are when off";
    ASSERT_EQ(mesh->lamps.size(), 2u);
    EXPECT_EQ(mesh->lamps[0].role, Lamp::brake);
    EXPECT_EQ(mesh->lamps[1].role, Lamp::indicator_left);
    render::MeshLibrary library;
    EXPECT_TRUE(library.add("lamps", *mesh)) << "the lamps' faces tile the end of the indices";
    for (const render::LampFaces& lamp : mesh->lamps) {
        EXPECT_EQ(lamp.count, 36u);
        const float want_green = lamp.role == Lamp::brake ? 0.2f : 0.7f;
        const float want_x = lamp.role == Lamp::brake ? 0.8f : -0.8f;  // game space: the driver's left is -X
        for (std::uint32_t i = lamp.first; i < lamp.first + lamp.count; ++i) {
            const render::Vertex& v = mesh->vertices[mesh->indices[i]];
            EXPECT_NEAR(v.color[0], 1, 1e-3);
            EXPECT_NEAR(v.color[1], want_green, 2e-3);
            EXPECT_NEAR(v.position[0], want_x, 0.16f);
        }
    }
    // Lamps' faces that leave a gap or run past the indices are refused.
    render::MeshData gap = *mesh;
    gap.lamps[1].first += 3;
    EXPECT_FALSE(library.add("gap", gap));
    render::MeshData past = *mesh;
    past.lamps[1].count += 3;
    EXPECT_FALSE(library.add("past", past));
}

struct Box {
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
};

Box bounds(const render::MeshData& m) {
    Box b;
    for (const render::Vertex& v : m.vertices)
        for (int k = 0; k < 3; ++k) {
            b.low[k] = std::min(b.low[k], v.position[k]);
            b.high[k] = std::max(b.high[k], v.position[k]);
        }
    return b;
}

// The committed models load without a word, stand on the ground, and the buses fill the drivable
// bus's outline (its physics is the vehicle's): a double decker is the one with two decks' height.
TEST(ModelFile, TheCommittedModelsLoadAndTheBusesFitTheBus) {
    TestLog log;
    render::MeshLibrary library;
    content::ModelLoader loader(kModels, library, &log);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kModels))
        names.push_back(entry.path().stem().string());
    ASSERT_GE(names.size(), 15u);
    for (const std::string& name : names) EXPECT_TRUE(loader.load(name)) << name;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
    for (const char* bus : {"bus_city", "bus_school", "bus_coach", "bus_double_decker", "bus_airport_shuttle"}) {
        SCOPED_TRACE(bus);
        const Box b = bounds(library.find(bus)->data);
        EXPECT_NEAR(b.low[1], 0.25f, 0.01f);  // the body's underside above the road
        EXPECT_NEAR(b.low[2], -5.6f, 0.1f);
        EXPECT_NEAR(b.high[2], 5.6f, 0.1f);
        EXPECT_LE(b.high[0], 1.6f);
        EXPECT_GE(b.low[0], -1.6f);
        EXPECT_EQ(b.high[1] > 4.0f, std::string(bus) == "bus_double_decker") << b.high[1];
    }
    // Every car stands on its wheels.
    for (const char* car : {"car_saloon", "car_hatchback", "car_van"})
        EXPECT_NEAR(bounds(library.find(car)->data).low[1], 0, 1e-4) << car;
    // Every bus has its five kinds of lamp, front lamps at the front and the left ones on the
    // driver's left; every car its head and brake lamps.
    auto lamp_mean = [&](const char* model, Lamp role, int axis) {
        const render::MeshData& m = library.find(model)->data;
        float sum = 0;
        std::uint32_t n = 0;
        for (const render::LampFaces& lamp : m.lamps)
            if (lamp.role == role)
                for (std::uint32_t i = lamp.first; i < lamp.first + lamp.count; ++i, ++n)
                    sum += m.vertices[m.indices[i]].position[axis];
        return n ? sum / static_cast<float>(n) : 1e9f;
    };
    for (const char* bus : {"bus_city", "bus_school", "bus_coach", "bus_double_decker", "bus_airport_shuttle"}) {
        SCOPED_TRACE(bus);
        EXPECT_EQ(library.find(bus)->data.lamps.size(), 5u);
        EXPECT_GT(lamp_mean(bus, Lamp::head, 2), 5);
        EXPECT_LT(lamp_mean(bus, Lamp::brake, 2), -5);
        EXPECT_LT(lamp_mean(bus, Lamp::reverse, 2), -5);
        EXPECT_LT(lamp_mean(bus, Lamp::indicator_left, 0), -0.5f);
        EXPECT_GT(lamp_mean(bus, Lamp::indicator_right, 0), 0.5f);
    }
    for (const char* car : {"car_saloon", "car_hatchback", "car_van"}) {
        EXPECT_GT(lamp_mean(car, Lamp::head, 2), 1.5f) << car;
        EXPECT_LT(lamp_mean(car, Lamp::brake, 2), -1.5f) << car;
    }
}

struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool binary;
};

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(content::decode_gltf(GetParam().bytes, GetParam().binary, "", error));
    EXPECT_FALSE(error.empty());
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedModel,
    ::testing::Values(
        Damage{"empty", {}, true}, Damage{"text", bytes_of("not a model"), true},
        Damage{"cut glb", cut(read_bytes(kModels + "/bench.glb"), 600), true},
        Damage{"cut glb body", cut(read_bytes(kModels + "/bench.glb"), 5000), true},
        Damage{"broken json", bytes_of(triangle_gltf().substr(0, 200)), false},
        Damage{"index past the vertices", bytes_of(triangle_gltf("4")), false},
        Damage{"node its own child", bytes_of(triangle_gltf("3", "", R"([{"mesh": 0, "children": [0]}])")), false},
        Damage{"outside buffer",
               bytes_of(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "../../etc/passwd"}]})"),
               false},
        Damage{"no triangles", bytes_of(R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}]})"), false}),
    [](const auto& test) {
        std::string name;
        for (const char* c = test.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// A scene's model that cannot be had is one warning per name, however often it is asked for, and
// the library has no mesh of that name (so the renderer draws the stand-in).
TEST(ModelLoader, AMissingDamagedOrStrangelyNamedModelIsOneWarning) {
    TempDir dir;
    write_file(dir / "broken.glb", "glTF but not really");
    for (const char* name : {"absent", "broken", "../models/bench", "bus city"}) {
        SCOPED_TRACE(name);
        TestLog log;
        render::MeshLibrary library;
        content::ModelLoader loader(dir.path().string(), library, &log);
        EXPECT_FALSE(loader.load(name));
        EXPECT_FALSE(loader.load(name));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::warning);
        EXPECT_TRUE(log.contains(name)) << log.lines[0].text;
        EXPECT_EQ(library.find(name), nullptr);
    }
}

// The world's renderers name their models; those of inactive objects (a template, a bus not yet
// picked) are loaded too, and a .gltf is read when there is no .glb.
TEST(ModelLoader, LoadsWhatTheWorldsRenderersNameActiveOrNot) {
    TempDir dir;
    write_file(dir / "plain.gltf", triangle_gltf());
    std::filesystem::copy_file(kModels + "/bench.glb", dir / "bench.glb");
    TestLog log;
    World world{Services{.log = &log}};
    world.create("Bench").add<MeshRenderer>().mesh = "bench";
    Object& hidden = world.create("Template");
    hidden.add<MeshRenderer>().mesh = "plain";
    hidden.set_active(false);
    world.create("Box").add<MeshRenderer>();  // no name: a shape, nothing to load
    render::MeshLibrary library;
    content::ModelLoader loader(dir.path().string(), library, &log);
    loader.load_named(world);
    EXPECT_NE(library.find("bench"), nullptr);
    EXPECT_NE(library.find("plain"), nullptr);
    EXPECT_EQ(library.size(), 2u);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

TEST(AssetDir, PrefersTheInstalledFolderElseTheSourceTree) {
    TempDir root;
    std::filesystem::create_directories(root / "bin");
    EXPECT_EQ(content::find_assets_dir((root / "bin").string()), std::string(CITYBUS_SOURCE_DIR) + "/assets");
    std::filesystem::create_directories(root / "share/citybus/assets");
    EXPECT_EQ(content::find_assets_dir((root / "bin").string()), (root / "share/citybus/assets").string());
}

}  // namespace
}  // namespace cb::test
