// Interface widgets drawn where their layout puts them: the layout's arithmetic, images and their
// fill amounts, texts, pictures, buttons' looks, and what is not drawn.
#include <gtest/gtest.h>

#include "platform/vehicle.h"
#include "render_fixture.h"

namespace cb::test {
namespace {

// --- the layout, without drawing ----------------------------------------------------------------

struct LayoutCase {
    const char* name;
    Vec2 window;
    Vec2 anchor;
    Vec2 position;
    Vec2 size;
    render::ScreenRect expected;  // window pixels, top left origin
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesTheRectangle) {
    const LayoutCase c = GetParam();
    TestLog log;
    World world{Services{.log = &log}};
    Object& o = add_ui(world, "Widget", nullptr, c.anchor, c.position, c.size);
    const render::ScreenRect r = render::Canvas(c.window).rect_of(o);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(LayoutCase{"centre", {1280, 720}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
                      LayoutCase{"up_is_up", {1280, 720}, {0.5f, 0.5f}, {0, 100}, {100, 50}, {590, 235, 100, 50}},
                      LayoutCase{"top_left", {1280, 720}, {0, 1}, {60, -30}, {100, 40}, {10, 10, 100, 40}},
                      LayoutCase{"bottom_right", {1280, 720}, {1, 0}, {-60, 30}, {100, 40}, {1170, 670, 100, 40}},
                      // A 1920x1080 window shows the same screen one and a half times as large.
                      LayoutCase{"scaled", {1920, 1080}, {0, 1}, {60, -30}, {100, 40}, {15, 15, 150, 60}},
                      // A taller window: the width sets the scale and the canvas grows in height.
                      LayoutCase{"taller", {640, 720}, {0.5f, 0}, {0, 25}, {200, 50}, {270, 695, 100, 25}},
                      // A wider window: the height sets the scale; the right edge moves out with the window.
                      LayoutCase{"wider", {1920, 720}, {1, 0.5f}, {-50, 0}, {100, 100}, {1820, 310, 100, 100}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LayoutNesting, ChildIsPlacedInItsNearestLaidOutAncestor) {
    TestLog log;
    World world{Services{.log = &log}};
    Object& panel = add_ui(world, "Panel", nullptr, {1, 1}, {-200, -100}, {400, 200});  // x 880..1280, y 0..200
    Object& group = world.create("Group", &panel);                                      // no layout of its own
    Object& child = add_ui(world, "Child", &group, {0, 0}, {50, 25}, {100, 50});
    Object& fill = world.create("Fill", &panel);
    fill.add<Image>();
    const render::Canvas canvas({1280, 720});
    const render::ScreenRect r = canvas.rect_of(child);
    EXPECT_FLOAT_EQ(r.x, 880);
    EXPECT_FLOAT_EQ(r.y, 150);
    EXPECT_FLOAT_EQ(r.width, 100);
    // Without a layout an interface object covers its parent.
    const render::ScreenRect f = canvas.rect_of(fill);
    EXPECT_FLOAT_EQ(f.x, 880);
    EXPECT_FLOAT_EQ(f.y, 0);
    EXPECT_FLOAT_EQ(f.width, 400);
    EXPECT_FLOAT_EQ(f.height, 200);
}

TEST(LayoutOrder, ChildrenAfterTheirParentsInactiveLeftOut) {
    TestLog log;
    World world{Services{.log = &log}};
    Object& a = add_ui(world, "A", nullptr, {0.5f, 0.5f}, {}, {10, 10});
    Object& b = add_ui(world, "B", nullptr, {0.5f, 0.5f}, {}, {10, 10});
    Object& a1 = add_ui(world, "A1", &a, {0.5f, 0.5f}, {}, {10, 10});
    Object& hidden = add_ui(world, "Hidden", &b, {0.5f, 0.5f}, {}, {10, 10});
    world.create("NotInterface", &b);
    hidden.set_active(false);
    EXPECT_EQ(render::interface_objects(world), (std::vector<Object*>{&a, &a1, &b}));
}

// --- drawn --------------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    Vec2 anchor;
    Vec2 position;
    Vec2 expected_center;  // window pixels, worked out by hand for 1280x720
};

class ImagePlaceTest : public RenderFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImagePlaceTest, ImageIsDrawnWhereItsLayoutPutsIt) {
    const PlaceCase c = GetParam();
    add_image(world, "Gauge", nullptr, c.anchor, c.position, {120, 60}, {0.95f, 0.1f, 0.1f, 1});
    const render::Pixels p = frame();
    const Vec2 m = c.expected_center;
    EXPECT_GT(share(p, {m.x - 55, m.y - 25, 110, 50}, reddish), 0.99f);
    // Just outside its four sides.
    for (Vec2 outside : {Vec2{m.x - 66, m.y}, Vec2{m.x + 66, m.y}, Vec2{m.x, m.y - 36}, Vec2{m.x, m.y + 36}})
        EXPECT_FALSE(reddish(pixel(p, outside))) << outside.x << "," << outside.y;
}

INSTANTIATE_TEST_SUITE_P(Anchors, ImagePlaceTest,
                         ::testing::Values(PlaceCase{"top_left", {0, 1}, {100, -50}, {100, 50}},
                                           PlaceCase{"top_right", {1, 1}, {-100, -50}, {1180, 50}},
                                           PlaceCase{"bottom_left", {0, 0}, {100, 50}, {100, 670}},
                                           PlaceCase{"centre_offset", {0.5f, 0.5f}, {200, 100}, {840, 260}},
                                           PlaceCase{"top_middle", {0.5f, 1}, {0, -80}, {640, 80}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A fill amount cuts the gauge: horizontal from the left, vertical from the bottom, radial
// clockwise from the top. The gauge is 400x200 at the centre (440..840, 260..460).
struct FillCase {
    const char* name;
    Image::Fill fill;
    float amount;
    std::vector<Vec2> filled;
    std::vector<Vec2> empty;
};

class FillTest : public RenderFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillAmountCutsTheImage) {
    const FillCase& c = GetParam();
    Image& gauge = add_image(world, "hudFuelBar", nullptr, {0.5f, 0.5f}, {}, {400, 200}, {0.95f, 0.1f, 0.1f, 1});
    gauge.fill = c.fill;
    gauge.set_fill_amount(c.amount);
    const render::Pixels p = frame();
    for (Vec2 at : c.filled) EXPECT_TRUE(reddish(pixel(p, at))) << "filled at " << at.x << "," << at.y;
    for (Vec2 at : c.empty) EXPECT_FALSE(reddish(pixel(p, at))) << "empty at " << at.x << "," << at.y;
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        FillCase{"horizontal_half", Image::Fill::horizontal, 0.5f, {{450, 360}, {630, 300}}, {{650, 360}, {830, 420}}},
        FillCase{"horizontal_empty", Image::Fill::horizontal, 0.0f, {}, {{450, 360}, {640, 360}}},
        FillCase{"vertical_quarter", Image::Fill::vertical, 0.25f, {{640, 455}, {450, 420}}, {{640, 400}, {640, 270}}},
        FillCase{"radial_quarter",
                 Image::Fill::radial,
                 0.25f,
                 {{740, 300}, {830, 350}},
                 {{540, 300}, {740, 420}, {540, 420}}},
        FillCase{
            "radial_three_quarters", Image::Fill::radial, 0.75f, {{740, 300}, {740, 420}, {540, 420}}, {{540, 300}}},
        FillCase{"none_ignores_amount", Image::Fill::none, 0.1f, {{450, 270}, {830, 450}}, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A text's glyphs land inside its rectangle (a dark screen, white text).
class TextPlaceTest : public RenderFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TextPlaceTest, TextIsDrawnInItsRectangle) {
    const PlaceCase c = GetParam();
    Object& o = add_ui(world, "timerText", nullptr, c.anchor, c.position, {200, 60});
    Text& t = o.add<Text>();
    t.text = "88:88";
    t.font_size = 40;
    const render::Pixels p = frame();
    auto white = [](Color col) { return col.r > 0.7f && col.g > 0.7f && col.b > 0.7f; };
    const Vec2 m = c.expected_center;
    EXPECT_GT(share(p, {m.x - 100, m.y - 30, 200, 60}, white), 0.08f);
    // Nothing of it outside: the rest of the screen stays dark.
    const float everywhere = share(p, {0, 0, 1280, 720}, white);
    EXPECT_NEAR(everywhere * 1280 * 720, share(p, {m.x - 100, m.y - 30, 200, 60}, white) * 200 * 60, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextPlaceTest,
                         ::testing::Values(PlaceCase{"top_middle", {0.5f, 1}, {0, -40}, {640, 40}},
                                           PlaceCase{"bottom_right", {1, 0}, {-120, 40}, {1160, 680}},
                                           PlaceCase{"centre", {0.5f, 0.5f}, {0, 0}, {640, 360}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// An object's scale (as the interface animation sets it) scales it about its centre, with its
// children's places and sizes.
struct ScaleCase {
    const char* name;
    float panel_scale;
    float child_scale;
    render::ScreenRect panel;  // window pixels
    render::ScreenRect child;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, ScalesAboutTheCentreWithTheChildren) {
    const ScaleCase c = GetParam();
    TestLog log;
    World world{Services{.log = &log}};
    // The panel: centre (640, 360), 400 x 200; the child 100 x 50, 100 right of the centre.
    Object& panel = add_ui(world, "Panel", nullptr, {0.5f, 0.5f}, {}, {400, 200});
    panel.set_local_scale({c.panel_scale, c.panel_scale, 1});
    Object& child = add_ui(world, "Child", &panel, {0.5f, 0.5f}, {100, 0}, {100, 50});
    child.set_local_scale({c.child_scale, c.child_scale, 1});
    const render::Canvas canvas({1280, 720});
    for (const auto& [object, want] : {std::pair{&panel, c.panel}, std::pair{&child, c.child}}) {
        SCOPED_TRACE(object->name());
        const render::ScreenRect r = canvas.rect_of(*object);
        EXPECT_FLOAT_EQ(r.x, want.x);
        EXPECT_FLOAT_EQ(r.y, want.y);
        EXPECT_FLOAT_EQ(r.width, want.width);
        EXPECT_FLOAT_EQ(r.height, want.height);
    }
    EXPECT_FLOAT_EQ(canvas.scale_of(child), c.panel_scale * c.child_scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleTest,
                         ::testing::Values(ScaleCase{"unscaled", 1, 1, {440, 260, 400, 200}, {690, 335, 100, 50}},
                                           ScaleCase{"panel_doubled", 2, 1, {240, 160, 800, 400}, {740, 310, 200, 100}},
                                           ScaleCase{
                                               "panel_halved", 0.5f, 1, {540, 310, 200, 100}, {665, 347.5f, 50, 25}},
                                           ScaleCase{"child_only", 1, 2, {440, 260, 400, 200}, {640, 310, 200, 100}},
                                           // Shrunk to nothing, as an animation may start it.
                                           ScaleCase{"none", 0, 1, {640, 360, 0, 0}, {640, 360, 0, 0}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RenderFixture, ScaledTextIsDrawnLarger) {
    Object& o = add_ui(world, "Label", nullptr, {0.5f, 0.5f}, {}, {1000, 300});
    Text& t = o.add<Text>();
    t.text = "COINS";
    t.font_size = 20;
    auto white = [](Color col) { return col.r > 0.7f && col.g > 0.7f && col.b > 0.7f; };
    const float plain = share(frame(), {140, 210, 1000, 300}, white);
    o.set_local_scale({3, 3, 1});
    const float scaled = share(frame(), {140, 210, 1000, 300}, white);
    EXPECT_GT(scaled, plain * 4);
}

TEST_F(RenderFixture, LargerFontSizeDrawsLargerText) {
    Object& o = add_ui(world, "Label", nullptr, {0.5f, 0.5f}, {}, {1000, 300});
    Text& t = o.add<Text>();
    t.text = "COINS";
    auto white = [](Color col) { return col.r > 0.7f && col.g > 0.7f && col.b > 0.7f; };
    t.font_size = 20;
    const float small = share(frame(), {140, 210, 1000, 300}, white);
    t.font_size = 60;
    const float large = share(frame(), {140, 210, 1000, 300}, white);
    EXPECT_GT(large, small * 4);
}

// A picture (a download) shown the right way up: its top-left pixel at the top left.
TEST_F(RenderFixture, RawImageShowsItsPictureUpright) {
    auto picture = std::make_shared<Texture>();
    picture->width = 2;
    picture->height = 2;
    picture->rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // top: red, green
                     0,   0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
    add_ui(world, "CrossPromo", nullptr, {0.5f, 0.5f}, {}, {400, 400}).add<RawImage>().texture = picture;
    const render::Pixels p = frame();  // the picture covers 440..840 x 160..560
    EXPECT_TRUE(reddish(pixel(p, {460, 180})));
    EXPECT_TRUE(greenish(pixel(p, {820, 180})));
    EXPECT_TRUE(bluish(pixel(p, {460, 540})));
    EXPECT_TRUE(near(pixel(p, {820, 540}), Color::white()));
}

// An Image whose shared material holds a picture shows the picture, tinted by both colours.
TEST_F(RenderFixture, ImageMaterialPictureIsShown) {
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 1;
    picture->rgba = {255, 255, 255, 255};
    auto material = std::make_shared<Material>();
    material->main_texture_image = picture;
    material->color = {0.1f, 0.9f, 0.1f, 1};
    add_image(world, "Promo", nullptr, {0.5f, 0.5f}, {}, {200, 200}, Color::white()).material = material;
    EXPECT_TRUE(greenish(pixel(frame(), {640, 360})));
}

// Buttons: a picture-less button still has a face; one that is not interactable looks greyed.
TEST_F(RenderFixture, ButtonLooks) {
    Object& plain = add_ui(world, "Plain", nullptr, {0.25f, 0.5f}, {}, {200, 100});
    plain.add<Button>();
    Object& red = add_ui(world, "Red", nullptr, {0.75f, 0.5f}, {}, {200, 100});
    red.add<Image>().color = {0.95f, 0.1f, 0.1f, 1};
    Button& button = red.add<Button>();
    render::Pixels p = frame();
    EXPECT_FALSE(near(pixel(p, {320, 360}), pixel(p, {320, 100})));  // a face over the background
    const Color active = pixel(p, {960, 360});
    button.interactable = false;
    p = frame();
    const Color greyed = pixel(p, {960, 360});
    EXPECT_TRUE(reddish(active));
    EXPECT_LT(greyed.r, active.r - 0.25f);
}

TEST_F(RenderFixture, InactiveOrDisabledWidgetsAreNotDrawn) {
    Object& panel = add_ui(world, "pausPanel", nullptr, {0.5f, 0.5f}, {}, {600, 400});
    add_image(world, "Inside", &panel, {0.5f, 0.5f}, {}, {300, 200}, {0.95f, 0.1f, 0.1f, 1});
    Image& loose = add_image(world, "Loose", nullptr, {0, 0}, {100, 100}, {100, 100}, {0.1f, 0.9f, 0.1f, 1});
    render::Pixels p = frame();
    ASSERT_TRUE(reddish(pixel(p, {640, 360})));
    ASSERT_TRUE(greenish(pixel(p, {100, 620})));
    panel.set_active(false);
    loose.set_enabled(false);
    p = frame();
    EXPECT_FALSE(reddish(pixel(p, {640, 360})));
    EXPECT_FALSE(greenish(pixel(p, {100, 620})));
}

// Later objects are drawn over earlier ones, children over their parents.
TEST_F(RenderFixture, LaterAndChildWidgetsAreOnTop) {
    Object& back = add_ui(world, "Back", nullptr, {0.5f, 0.5f}, {}, {400, 400});
    back.add<Image>().color = {0.95f, 0.1f, 0.1f, 1};
    add_image(world, "Child", &back, {0.5f, 0.5f}, {-100, 0}, {100, 100}, {0.1f, 0.9f, 0.1f, 1});
    add_image(world, "Later", nullptr, {0.5f, 0.5f}, {100, 0}, {100, 100}, {0.1f, 0.2f, 0.95f, 1});
    const render::Pixels p = frame();
    EXPECT_TRUE(greenish(pixel(p, {540, 360})));
    EXPECT_TRUE(bluish(pixel(p, {740, 360})));
    EXPECT_TRUE(reddish(pixel(p, {640, 250})));
}

// --- the driving controls' faces ----------------------------------------------------------------

bool amber(Color c) { return c.r > 0.7f && c.g > 0.4f && c.g < 0.85f && c.b < 0.3f; }

TEST_F(RenderFixture, TheSteeringWheelIsDrawnTurnedByItsAngle) {
    // A 260-pixel wheel in the middle: its top mark sits on the rim, about 121 pixels out.
    auto& wheel = add_ui(world, "SteeringWheel", nullptr, {0.5f, 0.5f}, {}, {260, 260}).add<SteeringWheel>();
    render::Pixels p = frame();
    EXPECT_TRUE(amber(pixel(p, {640, 239}))) << "the mark at the top";
    EXPECT_FALSE(amber(pixel(p, {761, 360})));
    wheel.returnSpeed = 0;  // held where it is put
    wheel.angle = 90;       // a quarter turn to the right
    p = frame();
    EXPECT_TRUE(amber(pixel(p, {761, 360}))) << "the mark turned to the right";
    EXPECT_FALSE(amber(pixel(p, {640, 239})));
    // The rim is drawn all round, a dark ring with a light edge, and the hub in the middle.
    for (const Vec2 at : {Vec2{640, 480}, Vec2{519, 360}}) EXPECT_LT(pixel(p, at).r, 0.3f) << at.x << "," << at.y;
}

TEST_F(RenderFixture, TheJoystickKnobIsDrawnWhereTheStickIsHeld) {
    auto& stick = add_ui(world, "Joystick", nullptr, {0.5f, 0.5f}, {}, {220, 220}).add<Joystick>();
    const Vec2 middle{646, 366};  // beside the guide lines that cross the middle
    const Vec2 right{640 + 68, 366};
    const render::Pixels centred = frame();
    stick.value = {1, 0};
    const render::Pixels pushed = frame();
    const auto brightness = [](Color c) { return c.r + c.g + c.b; };
    EXPECT_GT(brightness(pixel(centred, middle)), brightness(pixel(pushed, middle)) + 0.1f)
        << "the knob left the middle";
    EXPECT_GT(brightness(pixel(pushed, right)), brightness(pixel(centred, right)) + 0.1f) << "and stands at the right";
}

}  // namespace
}  // namespace cb::test
