// Textures from PNG files: the committed ones decode, and a missing, damaged, cut, oversized or
// oddly named one is one warning, the pattern drawn in code standing in.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render.h"
#include "runtime/content/texture_file.h"
#include "support/temp_dir.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

const std::string kTextures = std::string(CITYBUS_SOURCE_DIR) + "/assets/textures";

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(TextureFile, TheCommittedTexturesDecodeAndRepeat) {
    for (const auto& entry : std::filesystem::directory_iterator(kTextures)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        const auto t = content::decode_png(bytes(read_text(entry.path().string())), error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->width, t->height);
        EXPECT_EQ(t->rgba.size(), static_cast<std::size_t>(t->width * t->height * 4));
        EXPECT_EQ(t->rgba[3], 255);  // opaque
        // The browser build's decoder (stb_image) gives the same pixels.
        int w = 0, h = 0, channels = 0;
        const auto file = bytes(read_text(entry.path().string()));
        stbi_uc* other = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(other, other + t->rgba.size()), t->rgba);
        stbi_image_free(other);
    }
}

// A PNG header claiming a picture far larger than any texture, with nothing after it.
std::string huge_png_header() {
    std::string png = read_text(kTextures + "/grass.png").substr(0, 33);
    // IHDR's width and height, big-endian, at bytes 16 and 20 (its CRC no longer matches).
    for (int at : {16, 20}) {
        png[static_cast<std::size_t>(at)] = 0;
        png[static_cast<std::size_t>(at) + 1] = 1;
        png[static_cast<std::size_t>(at) + 2] = 0;
        png[static_cast<std::size_t>(at) + 3] = 0;
    }
    return png;
}

TEST(TextureFile, DamagedPicturesAreRefusedWithAReason) {
    const std::string grass = read_text(kTextures + "/grass.png");
    for (const std::string& damaged :
         {std::string(), std::string("not a picture"), grass.substr(0, 60), huge_png_header()}) {
        std::string error;
        EXPECT_FALSE(content::decode_png(bytes(damaged), error)) << damaged.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(TextureLoader, AMissingDamagedOrStrangelyNamedTextureIsOneWarningAndItsPatternStandsIn) {
    TempDir dir;
    const std::string grass = read_text(kTextures + "/grass.png");
    write_file(dir / "broken.png", "PNG, honestly");
    write_file(dir / "cut.png", grass.substr(0, grass.size() / 2));  // a PNG whose pixels stop halfway
    std::string flipped = grass;
    flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);  // a checksum that fails
    write_file(dir / "flipped.png", flipped);
    write_file(dir / "huge.png", huge_png_header());
    for (const char* name : {"absent", "broken", "cut", "flipped", "huge", "../textures/grass", "grass.png"}) {
        SCOPED_TRACE(name);
        TestLog log;
        render::TextureCache cache;  // no GL is touched until a texture is drawn
        content::TextureLoader loader(dir.path().string(), cache, &log);
        EXPECT_FALSE(loader.load(name));
        EXPECT_FALSE(loader.load(name));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::warning);
        EXPECT_TRUE(log.contains(name)) << log.lines[0].text;
        EXPECT_TRUE(log.contains("its pattern drawn in code stands in")) << log.lines[0].text;
        // What is drawn instead: the name's pattern, a whole picture of its own.
        EXPECT_FALSE(cache.has_picture(name));
        const Texture pattern = render::make_pattern(name);
        EXPECT_GT(pattern.width, 0);
        EXPECT_EQ(pattern.rgba.size(), static_cast<std::size_t>(pattern.width * pattern.height * 4));
    }
}

TEST(TextureLoader, LoadsWhatTheWorldsMaterialsNameActiveOrNot) {
    TestLog log;
    World world{Services{.log = &log}};
    world.create("Lawn").add<MeshRenderer>().material.main_texture = "grass";
    Object& hidden = world.create("Shop");
    hidden.add<MeshRenderer>().material.main_texture = "shopfront_red";
    hidden.set_active(false);
    render::TextureCache cache;
    content::TextureLoader loader(kTextures, cache, &log);
    loader.load_named(world);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
    EXPECT_TRUE(loader.load("grass"));
    EXPECT_TRUE(loader.load("shopfront_red"));
    EXPECT_TRUE(cache.has_picture("grass"));
    EXPECT_TRUE(cache.has_picture("shopfront_red"));
}

}  // namespace
}  // namespace cb::test
