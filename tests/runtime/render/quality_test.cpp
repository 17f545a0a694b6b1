// The quality setting: its names, the pixels the 3D view is drawn at, and a scaled view stretched
// over the whole window.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "runtime/render/quality.h"

namespace cb::test {
namespace {

using render::PixelSize;
using render::Quality;

TEST(Quality, NamesReadBackAndOtherWordsAreNone) {
    for (const Quality q : {Quality::low, Quality::medium, Quality::high})
        EXPECT_EQ(render::parse_quality(render::quality_name(q)), q);
    EXPECT_EQ(render::parse_quality("ultra"), std::nullopt);
    EXPECT_EQ(render::parse_quality(""), std::nullopt);
    EXPECT_EQ(render::parse_quality("High"), std::nullopt);
    EXPECT_FALSE(render::quality_shadows(Quality::low));
    EXPECT_TRUE(render::quality_shadows(Quality::medium));
}

struct PixelsCase {
    const char* name;
    Quality quality;
    PixelSize window;
    PixelSize scene;
};

class ScenePixels : public ::testing::TestWithParam<PixelsCase> {};

TEST_P(ScenePixels, KeepTheWindowsShapeWithinTheBudget) {
    EXPECT_EQ(render::scene_pixels(GetParam().quality, GetParam().window), GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenePixels,
    ::testing::Values(PixelsCase{"high_1080p_is_whole", Quality::high, {1920, 1080}, {1920, 1080}},
                      PixelsCase{"medium_720p_is_three_quarters", Quality::medium, {1280, 720}, {960, 540}},
                      PixelsCase{"medium_small_is_whole", Quality::medium, {640, 480}, {640, 480}},
                      PixelsCase{"medium_1080p_holds_540p", Quality::medium, {1920, 1080}, {960, 540}},
                      PixelsCase{"medium_phone_keeps_its_shape", Quality::medium, {2400, 1080}, {1073, 483}},
                      PixelsCase{"low_720p_is_half", Quality::low, {1280, 720}, {640, 360}},
                      PixelsCase{"low_1080p_holds_360p", Quality::low, {1920, 1080}, {640, 360}},
                      PixelsCase{"low_small_holds_360p", Quality::low, {640, 480}, {554, 416}},
                      PixelsCase{"low_tiny_keeps_a_pixel", Quality::low, {1, 1}, {1, 1}},
                      PixelsCase{"empty_stays_empty", Quality::low, {0, 0}, {0, 0}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// At low quality the 3D view is drawn at a quarter of the pixels and stretched: a red box in the
// middle still fills the middle, the picture's corners are still sky, and the frame says what it
// was drawn at. High draws it whole.
TEST_F(RenderFixture, ALowQualityViewIsStretchedOverTheWholeWindow) {
    add_camera(world, "Eye", {0, 0, -10}, {0, 0, 0});
    add_mesh(world, "Box", MeshShape::box, {0, 0, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    for (const Quality q : {Quality::low, Quality::high}) {
        screen->set_quality(q);
        const render::Pixels p = frame();
        const PixelSize want = q == Quality::low ? PixelSize{640, 360} : PixelSize{1280, 720};
        EXPECT_EQ(last_report.scene_pixels, want) << render::quality_name(q);
        EXPECT_GT(share(p, {600, 320, 80, 80}, reddish), 0.99f) << render::quality_name(q);
        for (const Vec2 corner : {Vec2{5, 5}, Vec2{1275, 5}, Vec2{5, 715}, Vec2{1275, 715}})
            EXPECT_FALSE(reddish(pixel(p, corner))) << render::quality_name(q);
        EXPECT_GT(pixel(p, {1275, 715}).b, 0.5f) << "sky in the far corner, " << render::quality_name(q);
    }
    EXPECT_EQ(screen->quality(), Quality::high);
}

}  // namespace
}  // namespace cb::test
