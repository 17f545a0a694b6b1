// The world as the cameras see it: meshes where the camera looks, the camera that wins, lights,
// textures, lines, render targets, and what is not drawn.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "runtime/interface/view.h"
#include "runtime/render/camera_pictures.h"
#include "runtime/render/mesh_library.h"
#include "runtime/render/quality.h"

namespace cb::test {
namespace {

struct Pose {
    const char* name;
    Vec3 eye;
    Vec3 target;
};

class CameraPoseTest : public RenderFixture, public ::testing::WithParamInterface<Pose> {};

// A red box where the camera looks shows in the middle of the picture, and a green box placed to
// the camera's right shows in the right half: the view's position, direction and handedness.
TEST_P(CameraPoseTest, BoxWhereTheCameraLooksIsInTheMiddle) {
    const Pose pose = GetParam();
    Camera& cam = add_camera(world, "Main", pose.eye, pose.target);
    add_mesh(world, "Target", MeshShape::box, pose.target, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    const Vec3 right = cam.object().right();
    add_mesh(world, "RightMarker", MeshShape::box, pose.target + right * 5, {1.5f, 1.5f, 1.5f}, {0.1f, 0.9f, 0.1f, 1});
    const render::Pixels p = frame();

    EXPECT_TRUE(reddish(pixel(p, {640, 360})));
    const render::ScreenRect right_half{640, 0, 640, 720};
    const render::ScreenRect left_half{0, 0, 640, 720};
    EXPECT_GT(share(p, right_half, greenish), 0.001f);
    EXPECT_EQ(share(p, left_half, greenish), 0.0f);
    // Sky round the boxes: not one colour, and most of the picture is not the box.
    EXPECT_GT(colour_count(p), 3u);
    EXPECT_LT(share(p, {0, 0, 1280, 720}, reddish), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest,
                         ::testing::Values(Pose{"front", {0, 2, -12}, {0, 0, 0}}, Pose{"side", {15, 3, 4}, {0, 1, 4}},
                                           Pose{"behind", {3, 4, 20}, {3, 1, 5}},
                                           Pose{"above", {0, 25, -1}, {0, 0, 0}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct DepthCase {
    int red_depth;
    int blue_depth;
    bool red_wins;
};

class CameraDepthTest : public RenderFixture, public ::testing::WithParamInterface<DepthCase> {};

// Of two cameras, the one with the higher depth draws the screen; at equal depth, the first.
TEST_P(CameraDepthTest, HighestDepthWins) {
    const DepthCase c = GetParam();
    add_mesh(world, "Red", MeshShape::box, {0, 1, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    add_mesh(world, "Blue", MeshShape::box, {100, 1, 0}, {2, 2, 2}, {0.1f, 0.2f, 0.95f, 1});
    add_camera(world, "SeesRed", {0, 2, -10}, {0, 1, 0}, c.red_depth);
    add_camera(world, "SeesBlue", {100, 2, -10}, {100, 1, 0}, c.blue_depth);
    const Color middle = pixel(frame(), {640, 360});
    EXPECT_EQ(reddish(middle), c.red_wins);
    EXPECT_EQ(bluish(middle), !c.red_wins);
}

INSTANTIATE_TEST_SUITE_P(Depths, CameraDepthTest,
                         ::testing::Values(DepthCase{0, 1, false}, DepthCase{2, 1, true}, DepthCase{-1, -3, true},
                                           DepthCase{0, 0, true}));

// The chase camera rig is recognised by its type's name; this stands in for the vehicle
// package's rig, whose first child is the view.
namespace rig {
class VehicleCamera : public Component {
    CB_COMPONENT(VehicleCamera)
};
}  // namespace rig

TEST_F(RenderFixture, ChaseViewIsTheRigsFirstChildWhileActive) {
    add_mesh(world, "Red", MeshShape::box, {0, 1, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    add_mesh(world, "Blue", MeshShape::box, {100, 1, 0}, {2, 2, 2}, {0.1f, 0.2f, 0.95f, 1});
    Object& rig_object = world.create("VehicleCamera");
    rig_object.add<rig::VehicleCamera>();
    Object& view = world.create("View", &rig_object);
    view.set_position({0, 2, -10});
    view.set_rotation(Quat::look_rotation(Vec3{0, 1, 0} - Vec3{0, 2, -10}));
    add_camera(world, "GateCamera", {100, 2, -10}, {100, 1, 0});

    EXPECT_TRUE(reddish(pixel(frame(), {640, 360})));
    // The door camera takes over when the chase view is switched off.
    view.set_active(false);
    EXPECT_TRUE(bluish(pixel(frame(), {640, 360})));
}

TEST_F(RenderFixture, NoCameraLeavesTheWorldUndrawn) {
    add_mesh(world, "Red", MeshShape::box, {0, 0, 5}, {4, 4, 4}, {0.9f, 0.1f, 0.1f, 1});
    const render::Pixels p = frame();
    EXPECT_FALSE(last_report.has_view);
    EXPECT_EQ(share(p, {0, 0, 1280, 720}, reddish), 0.0f);
}

// What the scene says is not there is not drawn.
struct HiddenCase {
    const char* name;
    bool deactivate_parent;
    bool disable_renderer;
};

class HiddenTest : public RenderFixture, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTest, IsNotDrawn) {
    const HiddenCase c = GetParam();
    add_camera(world, "Main", {0, 2, -10}, {0, 1, 0});
    Object& parent = world.create("Parent");
    MeshRenderer& box = add_mesh(world, "Red", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.9f, 0.1f, 0.1f, 1}, &parent);
    ASSERT_TRUE(reddish(pixel(frame(), {640, 360})));
    if (c.deactivate_parent) parent.set_active(false);
    if (c.disable_renderer) box.set_enabled(false);
    EXPECT_FALSE(reddish(pixel(frame(), {640, 360})));
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenTest,
                         ::testing::Values(HiddenCase{"inactive_parent", true, false},
                                           HiddenCase{"disabled_renderer", false, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RenderFixture, ACameraDrawsOnlyTheLayersOfItsMask) {
    Camera& camera = add_camera(world, "Main", {0, 2, -10}, {0, 1, 0});
    MeshRenderer& box = add_mesh(world, "Red", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.9f, 0.1f, 0.1f, 1});
    box.layer = 8;
    ASSERT_TRUE(reddish(pixel(frame(), {640, 360}))) << "every layer by default";
    camera.culling_mask = ~(1u << 8);
    EXPECT_FALSE(reddish(pixel(frame(), {640, 360}))) << "its layer left out";
    box.layer = 3;
    EXPECT_TRUE(reddish(pixel(frame(), {640, 360})));
    box.layer = 40;
    EXPECT_FALSE(reddish(pixel(frame(), {640, 360}))) << "a layer no mask can hold";
}

// A light's intensity (what the scenery animators change) brightens what it lights.
TEST_F(RenderFixture, LightIntensityBrightensTheLitFace) {
    add_camera(world, "Main", {0, 1, -10}, {0, 1, 0});
    add_mesh(world, "Grey", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.8f, 0.8f, 0.8f, 1});
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({0, 0, 1}));  // shining straight at the face the camera sees
    Light& light = sun.add<Light>();
    light.kind = Light::Kind::directional;
    float last = -1;
    for (float intensity : {0.0f, 0.4f, 0.9f}) {
        light.intensity = intensity;
        const float brightness = pixel(frame(), {640, 360}).r;
        EXPECT_GT(brightness, last + 0.05f) << "intensity " << intensity;
        last = brightness;
    }
    EXPECT_EQ(last_report.scene.lights, 1);
}

TEST_F(RenderFixture, PointLightReachesOnlyItsRange) {
    add_camera(world, "Main", {0, 1, -10}, {0, 1, 0});
    add_mesh(world, "Grey", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.8f, 0.8f, 0.8f, 1});
    Object& lamp = world.create("Lamp");
    lamp.set_position({0, 1, -4});
    Light& light = lamp.add<Light>();
    light.kind = Light::Kind::point;
    light.intensity = 1.5f;
    light.range = 1;  // ends before the box
    const float out_of_reach = pixel(frame(), {640, 360}).r;
    light.range = 10;
    const float in_reach = pixel(frame(), {640, 360}).r;
    EXPECT_GT(in_reach, out_of_reach + 0.2f);
}

// The sky lights every face: one turned away from the sun keeps its own colour instead of going
// black (the bus's rear, seen from the chase camera with the sun ahead).
TEST_F(RenderFixture, FaceTurnedFromTheSunKeepsItsColour) {
    add_camera(world, "Main", {0, 1, -10}, {0, 1, 0});
    add_mesh(world, "Yellow", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.95f, 0.8f, 0.1f, 1});
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({0, -0.5f, -1}));  // from beyond the box, toward the eye
    sun.add<Light>().kind = Light::Kind::directional;
    const Color seen = pixel(frame(), {640, 360});
    EXPECT_GT(seen.r, 0.45f);
    EXPECT_GT(seen.g, 0.35f);
    EXPECT_LT(seen.b, seen.r * 0.5f);
}

// A box on the ground casts its shadow along the sun: the ground on the far side of it from the
// sun is darker than the ground anywhere else, and a box stands in the light on its sunny side.
TEST_F(RenderFixture, ShadowFallsOnTheGroundAwayFromTheSun) {
    Camera& eye = add_camera(world, "Main", {0, 15, 0}, {0, 0, 0});
    eye.object().set_rotation(Quat::euler(90, 0, 0));  // straight down
    MeshRenderer& ground = add_mesh(world, "Ground", MeshShape::plane, {0, 0, 0}, {60, 1, 60}, {0.6f, 0.6f, 0.6f, 1});
    ground.cast_shadows = false;
    add_mesh(world, "Box", MeshShape::box, {0, 1, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({1, -2, 0}));  // the shadow reaches about a metre along +x
    sun.add<Light>().kind = Light::Kind::directional;
    const render::Pixels p = frame();
    // 15 m up at 60 degrees: 41.6 pixels a metre on the ground; the box's top hides 1.15 m each
    // side of its middle, its shadow reaches 1.97 m along +x.
    const float metre = 720 / (2 * 15 * std::tan(30 * kDegToRad));
    auto ground_at = [&](float x) { return pixel(p, {640 + x * metre, 360}).r; };
    const float shade_right = ground_at(1.65f), shade_left = ground_at(-1.65f);
    const float lit = ground_at(4.0f);
    EXPECT_NEAR(ground_at(-4.0f), lit, 0.02f);
    EXPECT_LT(std::min(shade_left, shade_right), lit - 0.1f) << "the shadow beside the box";
    EXPECT_NEAR(std::max(shade_left, shade_right), lit, 0.02f) << "the sunny side";
    EXPECT_GT(last_report.scene.shadow_casters, 0);
}

// The shadow falls on whatever lies below the caster, not only on the ground: a box held 4 m up
// shades the top of a slab under it, beside where the box itself hides it. At low quality there
// are no shadows.
TEST_F(RenderFixture, ShadowFallsOnWhatLiesBelowAndLowQualityHasNone) {
    Camera& eye = add_camera(world, "Main", {0, 15, 0}, {0, 0, 0});
    eye.object().set_rotation(Quat::euler(90, 0, 0));  // straight down
    add_mesh(world, "Slab", MeshShape::box, {0, 0.25f, 0}, {8, 0.5f, 8}, {0.6f, 0.6f, 0.6f, 1});
    add_mesh(world, "Raised", MeshShape::box, {0, 4, 0}, {2, 0.5f, 2}, {0.9f, 0.1f, 0.1f, 1});
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({1, -2, 0}));  // 3.5 m above the slab: 1.75 m along +x
    sun.add<Light>().kind = Light::Kind::directional;
    const float metre = 720 / (2 * 15 * std::tan(30 * kDegToRad)) * 15 / 14.5f;  // on the slab's top
    auto slab_at = [&](const render::Pixels& p, float x) { return pixel(p, {640 + x * metre, 360}).r; };
    const render::Pixels shaded = frame();
    EXPECT_LT(slab_at(shaded, 2.2f), slab_at(shaded, -2.2f) - 0.1f) << "the shadow on the slab";
    EXPECT_NEAR(slab_at(shaded, 3.4f), slab_at(shaded, -2.2f), 0.02f) << "the slab beyond the shadow";
    screen->set_quality(render::Quality::low);
    const render::Pixels plain = frame();
    EXPECT_NEAR(slab_at(plain, 2.2f), slab_at(plain, -2.2f), 0.02f);
    EXPECT_EQ(last_report.scene.shadow_casters, 0);
}

// A box is lit face by face: a lamp lights the face it stands before whatever the box's turn and
// scale (a mirroring one too), and adds nothing to a face it stands behind or out of reach of.
struct FaceLampCase {
    const char* name;
    Vec3 euler;  // the box's turn
    Vec3 scale;  // the box object's scale; the mesh is 3 m on a side
    Vec3 lamp;   // the box's seen face lies at z -1.5 (times the scale), the eye at z -10
    bool lights;
};

class FaceLampTest : public RenderFixture, public ::testing::WithParamInterface<FaceLampCase> {};

TEST_P(FaceLampTest, LampLightsTheFaceItStandsBefore) {
    const FaceLampCase& tc = GetParam();
    add_camera(world, "Main", {0, 1, -10}, {0, 1, 0});
    MeshRenderer& box = add_mesh(world, "Grey", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.8f, 0.8f, 0.8f, 1});
    box.object().set_euler_angles(tc.euler);
    box.object().set_local_scale(tc.scale);
    // A sun from behind the box, so that the world never falls back to its default one.
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({0, 0, -1}));
    sun.add<Light>().kind = Light::Kind::directional;
    Object& lamp = world.create("Lamp");
    lamp.set_position(tc.lamp);
    Light& light = lamp.add<Light>();
    light.kind = Light::Kind::point;
    light.intensity = 1.5f;
    light.range = 3;
    const float with_lamp = pixel(frame(), {640, 360}).r;
    light.set_enabled(false);
    const float without = pixel(frame(), {640, 360}).r;
    if (tc.lights)
        EXPECT_GT(with_lamp, without + 0.05f);
    else
        EXPECT_NEAR(with_lamp, without, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FaceLampTest,
    ::testing::Values(FaceLampCase{"before_the_face", {0, 0, 0}, {1, 1, 1}, {0, 1, -2.5f}, true},
                      FaceLampCase{"turned_a_quarter", {0, 90, 0}, {1, 1, 1}, {0, 1, -2.5f}, true},
                      FaceLampCase{"turned_upside_down", {180, 0, 0}, {1, 1, 1}, {0, 1, -2.5f}, true},
                      FaceLampCase{"stretched_across", {0, 0, 0}, {4, 0.5f, 1}, {1.5f, 1, -2.5f}, true},
                      FaceLampCase{"mirrored", {0, 0, 0}, {-1, 1, -1}, {0, 1, -2.5f}, true},
                      FaceLampCase{"turned_and_stretched", {0, 90, 0}, {1, 1, 3}, {0, 1, -2.5f}, true},
                      FaceLampCase{"behind_the_box", {0, 0, 0}, {1, 1, 1}, {0, 1, 2.5f}, false},
                      FaceLampCase{"beside_the_face", {0, 0, 0}, {1, 1, 1}, {2.6f, 1, -1}, false},
                      FaceLampCase{"out_of_reach", {0, 0, 0}, {1, 1, 1}, {0, 1, -5}, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A lamp turned down to nothing (the street lamps by day) draws the picture of no lamp at all, in
// as many draws: it is not run face by face over the box it stands before.
TEST_F(RenderFixture, ADarkLampCostsNothing) {
    add_camera(world, "Main", {5, 6, -10}, {0, 1, 0});  // three faces of the box in sight
    add_mesh(world, "Grey", MeshShape::box, {0, 1, 0}, {3, 3, 3}, {0.8f, 0.8f, 0.8f, 1});
    Object& sun = world.create("Sun");
    sun.set_rotation(Quat::look_rotation({0, 0, -1}));
    sun.add<Light>().kind = Light::Kind::directional;
    Object& lamp = world.create("Lamp");
    lamp.set_position({0, 1, -2.5f});
    Light& light = lamp.add<Light>();
    light.kind = Light::Kind::point;
    light.range = 3;
    light.intensity = 0;
    const render::Pixels dark = frame();
    const int dark_draws = last_report.scene.draw_calls;
    light.set_enabled(false);
    const render::Pixels none = frame();
    EXPECT_EQ(dark_draws, last_report.scene.draw_calls);
    EXPECT_EQ(dark.rgba, none.rgba);
    light.set_enabled(true);
    light.intensity = 1.5f;
    const render::Pixels lit = frame();
    EXPECT_GT(last_report.scene.draw_calls, dark_draws) << "a lit box is drawn face by face";
    EXPECT_NE(lit.rgba, none.rgba) << "the same lamp turned up";
}

// Looking straight down at a road: its dashed centre line moves with the texture offset, and an
// offset of a whole texture is no move at all.
TEST_F(RenderFixture, TextureOffsetScrollsTheMaterial) {
    Camera& cam = add_camera(world, "Above", {0, 10, 0}, {0, 0, 0});
    cam.object().set_rotation(Quat::euler(90, 0, 0));
    cam.orthographic = true;
    cam.orthographic_size = 2;
    MeshRenderer& road = add_mesh(world, "Road", MeshShape::plane, {0, 0, 0}, {8, 1, 8}, Color::white());
    road.material.main_texture = "road";
    auto centre_column = [](const render::Pixels& p) {
        std::vector<bool> white;
        for (int y = 0; y < 720; y += 4) white.push_back(pixel(p, {640, static_cast<float>(y)}).r > 0.8f);
        return white;
    };
    const auto at_zero = centre_column(frame());
    road.material.texture_offset = {0, 0.25f};
    const auto at_quarter = centre_column(frame());
    road.material.texture_offset = {0, 1.0f};
    const auto at_one = centre_column(frame());
    EXPECT_NE(at_zero, at_quarter);
    EXPECT_EQ(at_zero, at_one);
    EXPECT_NE(std::count(at_zero.begin(), at_zero.end(), true), 0);
}

// The route line: a ribbon of its colour and width along its points.
TEST_F(RenderFixture, LineIsDrawnAlongItsPoints) {
    Camera& cam = add_camera(world, "Above", {0, 20, 0}, {0, 0, 0});
    cam.object().set_rotation(Quat::euler(90, 0, 0));
    cam.orthographic = true;
    cam.orthographic_size = 10;  // 20 m of ground from top to bottom: 36 pixels a metre
    add_mesh(world, "Ground", MeshShape::plane, {0, 0, 0}, {60, 1, 60}, {0.5f, 0.5f, 0.5f, 1});
    LineRenderer& line = world.create("Route").add<LineRenderer>();
    line.points = {{-8, 0, 0}, {8, 0, 0}};
    line.width = 1;
    line.color = {0.1f, 0.3f, 1, 1};
    const render::Pixels p = frame();
    EXPECT_EQ(last_report.scene.lines, 1);
    EXPECT_GT(share(p, {400, 355, 480, 10}, bluish), 0.95f);  // along the line
    EXPECT_EQ(share(p, {400, 300, 480, 20}, bluish), 0.0f);   // a metre and more beside it
    EXPECT_EQ(share(p, {1000, 355, 200, 10}, bluish), 0.0f);  // past its end
}

// A camera with a target texture draws into it; an Image whose sprite names the texture, or a
// RawImage whose picture does, shows it where its layout puts it, whole, tinted or cut: each
// shows the camera's view in the panel and leaves the screen's own view around it as it was.
struct TargetCase {
    const char* name;
    bool raw_image;
    Color tint;
    float fill;  // the share of the panel shown, from its left
};

class RenderTargetTest : public RenderFixture, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RenderTargetTest, MinimapShowsWhatItsCameraSees) {
    const TargetCase& tc = GetParam();
    add_camera(world, "Main", {0, 50, -10}, {0, 60, 0});  // looks at the empty sky
    Camera& map = add_camera(world, "MapCamera", {0, 30, 0}, {0, 0, 0});
    map.object().set_rotation(Quat::euler(90, 0, 0));
    map.target_texture = "Minimap";
    add_mesh(world, "Grass", MeshShape::plane, {0, 0, 0}, {200, 1, 200}, {0.1f, 0.8f, 0.1f, 1});
    Object& panel = add_ui(world, "MapPanel", nullptr, {0, 0}, {130, 130}, {200, 200});
    if (tc.raw_image) {
        auto picture = std::make_shared<Texture>();
        picture->name = "Minimap";
        RawImage& raw = panel.add<RawImage>();
        raw.texture = picture;
        raw.color = tc.tint;
    } else {
        Image& image = panel.add<Image>();
        image.sprite = "Minimap";
        image.color = tc.tint;
        if (tc.fill < 1) {
            image.fill = Image::Fill::horizontal;
            image.fill_amount = tc.fill;
        }
    }
    frame();  // the target is made on the first frame and shown from then on
    const render::Pixels p = frame();
    EXPECT_EQ(last_report.texture_views, 1);
    const float shown = 180 * tc.fill;
    EXPECT_GT(share(p, {40, 600, shown - 20, 80}, greenish), 0.9f);  // inside the panel (30..230, 490..690)
    if (tc.fill < 1) {
        EXPECT_EQ(share(p, {40 + shown + 10, 600, 180 - shown - 20, 80}, greenish), 0.0f);  // the part cut off
    }
    EXPECT_EQ(share(p, {300, 300, 600, 200}, greenish), 0.0f);  // the main view sees no grass
    EXPECT_EQ(share(p, {240, 480, 200, 220}, greenish), 0.0f);  // beside the panel
    EXPECT_EQ(share(p, {30, 400, 200, 80}, greenish), 0.0f);    // above it
}

// A map shown whole is drawn a frame in kMapFrames and kept between: what moves on it shows within
// that many frames, and a camera that moves by a pixel of it has it drawn at once.
TEST_F(RenderFixture, AMapIsKeptBetweenDrawsAndDrawnAgainWhenItsCameraMoves) {
    add_camera(world, "Main", {0, 50, -10}, {0, 60, 0});  // looks at the empty sky
    Camera& map = add_camera(world, "MapCamera", {0, 30, 0}, {0, 0, 0});
    map.object().set_rotation(Quat::euler(90, 0, 0));
    map.orthographic = true;
    map.orthographic_size = 10;
    map.target_texture = "Minimap";
    MeshRenderer& red = add_mesh(world, "Red", MeshShape::box, {0, 0, 0}, {30, 1, 30}, {0.9f, 0.1f, 0.1f, 1});
    add_mesh(world, "Green", MeshShape::box, {100, 0, 0}, {30, 1, 30}, {0.1f, 0.8f, 0.1f, 1});
    Object& panel = add_ui(world, "MapPanel", nullptr, {0, 0}, {130, 130}, {200, 200});
    panel.add<Image>().sprite = "Minimap";
    const render::ScreenRect inside{40, 500, 180, 180};  // the panel: 30..230, 490..690

    EXPECT_GT(share(frame(), inside, reddish), 0.9f);
    EXPECT_EQ(last_report.texture_views, 1);
    EXPECT_EQ(last_report.kept_views, 0) << "drawn on its first frame";
    EXPECT_GT(share(frame(), inside, reddish), 0.9f);
    EXPECT_EQ(last_report.texture_views, 1);
    EXPECT_EQ(last_report.kept_views, 1);

    // What moves under a still camera shows within kMapFrames frames.
    red.object().set_position({-100, 0, 0});
    int late = 0;
    while (share(frame(), inside, reddish) > 0.9f && late < 10) ++late;
    EXPECT_LE(late, render::CameraPictures::kMapFrames - 1);
    EXPECT_EQ(last_report.kept_views, 0);

    // The camera's move shows on the very next frame.
    frame();
    map.object().set_position({100, 30, 0});
    red.object().set_position({0, 0, 0});
    EXPECT_GT(share(frame(), inside, greenish), 0.9f);
    EXPECT_EQ(last_report.kept_views, 0);
    EXPECT_EQ(share(frame(), inside, reddish), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Widgets, RenderTargetTest,
                         ::testing::Values(TargetCase{"image_sprite", false, Color::white(), 1},
                                           TargetCase{"raw_image", true, Color::white(), 1},
                                           TargetCase{"tinted_image", false, {0.9f, 1, 0.9f, 1}, 1},
                                           TargetCase{"tinted_raw_image", true, {0.9f, 1, 0.9f, 1}, 1},
                                           TargetCase{"half_filled_image", false, Color::white(), 0.5f}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Each shape covers what its size says: a 2 m shape fills the 2 m square it fits in, fully when
// seen square-on and as a disc when seen round-on; a plane seen edge-on fills nothing.
struct ShapeCase {
    const char* name;
    MeshShape shape;
    Vec3 eye;         // looking at the origin
    float min_share;  // of the 2 m square
    float max_share;
};

class ShapeTest : public RenderFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, FillsItsSize) {
    const ShapeCase c = GetParam();
    Camera& cam = add_camera(world, "Eye", c.eye, {0, 0, 0});
    cam.orthographic = true;
    cam.orthographic_size = 2;  // 4 m from top to bottom: 180 pixels a metre
    add_mesh(world, "Shape", c.shape, {0, 0, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    const render::Pixels p = frame();
    const float inside = share(p, {460, 180, 360, 360}, reddish);
    EXPECT_GE(inside, c.min_share);
    EXPECT_LE(inside, c.max_share);
    EXPECT_EQ(share(p, {0, 0, 440, 720}, reddish), 0.0f);  // nothing outside its size
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest,
                         ::testing::Values(ShapeCase{"box", MeshShape::box, {0, 0, -10}, 0.97f, 1.0f},
                                           ShapeCase{"cylinder_side", MeshShape::cylinder, {0, 0, -10}, 0.97f, 1.0f},
                                           ShapeCase{"cylinder_top", MeshShape::cylinder, {0, 10, 0}, 0.72f, 0.82f},
                                           ShapeCase{"sphere", MeshShape::sphere, {0, 0, -10}, 0.72f, 0.82f},
                                           ShapeCase{"capsule", MeshShape::capsule, {0, 0, -10}, 0.72f, 0.82f},
                                           ShapeCase{"wheel_front", MeshShape::wheel, {0, 0, -10}, 0.97f, 1.0f},
                                           ShapeCase{"wheel_side", MeshShape::wheel, {-10, 0, 0}, 0.72f, 0.82f},
                                           ShapeCase{"quad", MeshShape::quad, {0, 0, -10}, 0.97f, 1.0f},
                                           ShapeCase{"plane_edge_on", MeshShape::plane, {0, 0, -10}, 0.0f, 0.02f}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// A named mesh from the library: its triangles where the object stands, in its own colours times
// the material's, scaled by the renderer's size; a name the library lacks, or a mesh the library
// refused, shows the renderer's shape instead.
render::MeshData green_square() {
    render::MeshData m;
    const float g[4] = {0.1f, 0.9f, 0.1f, 1};
    for (const auto& [x, y] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        m.vertices.push_back({{x, y, 0}, {0, 0, -1}, {0, 0}, {g[0], g[1], g[2], g[3]}});
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

struct NamedCase {
    const char* name;
    const char* mesh;  // what the renderer asks for; the library holds "square"
    bool green;        // the square drawn, else the red box stand-in
};

class NamedMeshTest : public RenderFixture, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(NamedMeshTest, DrawsTheLibrarysMeshOrTheShape) {
    ASSERT_TRUE(screen->meshes().add("square", green_square()));
    render::MeshData broken = green_square();
    broken.indices.back() = 4;
    EXPECT_FALSE(screen->meshes().add("broken", broken));
    Camera& cam = add_camera(world, "Eye", {0, 0, -10}, {0, 0, 0});
    cam.orthographic = true;
    cam.orthographic_size = 2;  // 180 pixels a metre
    MeshRenderer& r = add_mesh(world, "Model", MeshShape::box, {0, 0, 0}, {2, 2, 2}, Color::white());
    r.mesh = GetParam().mesh;
    const render::Pixels p = frame();
    const bool green = GetParam().green;
    EXPECT_GE(share(
                  p, {460, 180, 360, 360}, green ? greenish : [](Color c) { return c.r > 0.6f && c.g > 0.6f; }),
              0.97f);
    EXPECT_EQ(share(p, {0, 0, 440, 720}, [](Color c) { return greenish(c) || c.r > 0.6f; }), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Names, NamedMeshTest,
                         ::testing::Values(NamedCase{"in_the_library", "square", true},
                                           NamedCase{"missing", "no such mesh", false},
                                           NamedCase{"refused", "broken", false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

namespace batches {

// How many pixels of `a` and `b` differ by more than a step or two of 255 in any channel.
int differing(const render::Pixels& a, const render::Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 2) ++n;
    return n;
}

// A street of what stays put: boxes, cylinders and textured slabs, under the sun and a lamp.
std::vector<MeshRenderer*> street(World& w) {
    std::vector<MeshRenderer*> out;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) {
            const float x = -14.0f + 4.0f * static_cast<float>(i), z = 6.0f * static_cast<float>(k);
            const Color c{0.2f + 0.1f * static_cast<float>(i % 5), 0.3f + 0.2f * static_cast<float>(k), 0.5f, 1};
            out.push_back(&add_mesh(w, "House", (i + k) % 3 == 0 ? MeshShape::cylinder : MeshShape::box, {x, 1.5f, z},
                                    {2.5f, 3, 2.5f}, c));
        }
    MeshRenderer& road = add_mesh(w, "Road", MeshShape::box, {0, 0, -3}, {40, 0.1f, 4}, Color::white());
    road.material.main_texture = "checker";
    road.material.texture_scale = {6, 1};
    out.push_back(&road);
    for (MeshRenderer* r : out) r->stays_put = true;
    Object& lamp = w.create("Lamp");
    lamp.set_position({-10, 3, -2});
    Light& light = lamp.add<Light>();
    light.kind = Light::Kind::point;
    light.range = 6;
    return out;
}

}  // namespace batches

// What stays put is drawn merged from its second frame on: the same picture in a handful of
// draws, where the first frame takes one a part.
TEST_F(RenderFixture, WhatStaysPutIsDrawnInBatchesAsItWouldBeAlone) {
    add_camera(world, "Main", {0, 8, -16}, {0, 0, 4});
    const std::vector<MeshRenderer*> parts = batches::street(world);
    const render::Pixels alone = frame();
    const int calls_alone = last_report.scene.draw_calls;
    EXPECT_EQ(last_report.scene.batches, 0);
    const render::Pixels merged = frame();
    EXPECT_GT(last_report.scene.batches, 0);
    EXPECT_LT(last_report.scene.draw_calls * 4, calls_alone) << "one draw a batch, not one a part";
    EXPECT_LT(last_report.scene.draw_calls * 3, static_cast<int>(parts.size()));
    EXPECT_LT(batches::differing(alone, merged), 200) << "the same picture";
}

// One that moves after all is drawn where it now is, and only there; the others stay merged.
TEST_F(RenderFixture, WhatStaysPutButMovesIsDrawnWhereItNowIs) {
    add_camera(world, "Main", {0, 8, -16}, {0, 0, 4});
    batches::street(world);
    MeshRenderer& red = add_mesh(world, "Red", MeshShape::box, {-6, 1, -8}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    red.stays_put = true;
    frame();
    frame();
    const int merged = last_report.scene.draw_calls;
    auto red_at = [](const render::Pixels& p, const render::ScreenRect& r) { return share(p, r, reddish); };
    const render::ScreenRect left{0, 0, 640, 720}, right{640, 0, 640, 720};
    red.object().set_position({6, 1, -8});
    for (int i = 0; i < 2; ++i) {  // as it moves, and once the batches are made again without it
        const render::Pixels p = frame();
        EXPECT_GT(red_at(p, right), 0.005f);
        EXPECT_EQ(red_at(p, left), 0.0f);
    }
    EXPECT_LE(last_report.scene.draw_calls, merged + 2) << "the rest still drawn merged";
    EXPECT_GT(last_report.scene.batches, 0);
}

}  // namespace
}  // namespace cb::test
