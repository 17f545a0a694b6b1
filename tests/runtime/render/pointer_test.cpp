// The pointer and the keyboard feeding the world: clicks on buttons run their bindings, pointer
// events reach the on-screen controls, keys and tilt reach the input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/vehicle.h"
#include "render_fixture.h"
#include "runtime/interface/pointer.h"
#include "runtime/render/sdl_keys.h"

namespace cb::test {
namespace {

struct PointerFixture : RenderFixture {
    HitCounter* counter = nullptr;
    Button* button = nullptr;

    // A button "Go" of 200x100 at the centre (540..740, 310..410), bound to the counter.
    void SetUp() override {
        RenderFixture::SetUp();
        counter = &world.create("Controller").add<HitCounter>();
        Object& go = add_ui(world, "Go", nullptr, {0.5f, 0.5f}, {}, {200, 100});
        go.add<Image>().color = {0.2f, 0.5f, 0.9f, 1};
        button = &go.add<Button>();
        ASSERT_TRUE(button->bind(*counter, "Hit"));
        frame();
    }
};

TEST_F(PointerFixture, ScriptedClickRunsTheBinding) {
    const render::PressResult r = screen->click(world, "Go");
    EXPECT_TRUE(r.clicked) << r.error;
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(world.selected_control(), &button->object());
}

struct PressCase {
    const char* name;
    Vec2 down;
    Vec2 up;
    int hits;
};

class PressTest : public PointerFixture, public ::testing::WithParamInterface<PressCase> {};

// A press and a release: a click needs both over the button.
TEST_P(PressTest, ClicksOnlyWhenPressedAndReleasedOverTheButton) {
    const PressCase c = GetParam();
    screen->pointer_down(world, c.down);
    screen->pointer_up(world, c.up);
    EXPECT_EQ(counter->hits, c.hits);
}

INSTANTIATE_TEST_SUITE_P(Presses, PressTest,
                         ::testing::Values(PressCase{"inside", {640, 360}, {640, 360}, 1},
                                           PressCase{"corner_inside", {545, 315}, {735, 405}, 1},
                                           PressCase{"outside", {100, 100}, {100, 100}, 0},
                                           PressCase{"released_outside", {640, 360}, {900, 600}, 0},
                                           PressCase{"pressed_outside_released_inside", {900, 600}, {640, 360}, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The same through SDL's mouse events, as the window hands them over.
TEST_F(PointerFixture, MouseEventsClickTheButton) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 640;
    e.button.y = 360;
    EXPECT_TRUE(screen->handle(world, e));
    EXPECT_TRUE(world.input().pointer_held());
    e.type = SDL_MOUSEBUTTONUP;
    EXPECT_TRUE(screen->handle(world, e));
    EXPECT_EQ(counter->hits, 1);
    EXPECT_FALSE(world.input().pointer_held());
}

TEST_F(PointerFixture, NotInteractableButtonDoesNotClick) {
    button->interactable = false;
    const render::PressResult r = screen->click(world, "Go");
    EXPECT_FALSE(r.clicked);
    EXPECT_NE(r.error.find("not interactable"), std::string::npos) << r.error;
    screen->pointer_down(world, {640, 360});
    screen->pointer_up(world, {640, 360});
    EXPECT_EQ(counter->hits, 0);
}

TEST_F(PointerFixture, CoveredButtonDoesNotClick) {
    add_image(world, "Cover", nullptr, {0.5f, 0.5f}, {}, {300, 300}, {0, 0, 0, 0.5f});
    const render::PressResult r = screen->click(world, "Go");
    EXPECT_FALSE(r.clicked);
    EXPECT_NE(r.error.find("\"Cover\""), std::string::npos) << r.error;
    EXPECT_EQ(counter->hits, 0);
}

TEST_F(PointerFixture, UnknownOrHiddenButtonIsReported) {
    EXPECT_NE(screen->click(world, "Nope").error.find("no active button named \"Nope\""), std::string::npos);
    button->object().set_active(false);
    EXPECT_FALSE(screen->click(world, "Go").clicked);
    EXPECT_EQ(counter->hits, 0);
}

// A press on a picture inside a button (its icon, its label) clicks the button.
TEST_F(PointerFixture, PressOnAChildOfTheButtonClicksIt) {
    add_image(world, "Icon", &button->object(), {0.5f, 0.5f}, {}, {60, 60}, {1, 1, 1, 1});
    screen->pointer_down(world, {640, 360});
    screen->pointer_up(world, {640, 360});
    EXPECT_EQ(counter->hits, 1);
}

// A touch screen's fingers as SDL hands them over, in fractions of the 1280x720 window.
SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / 1280;
    e.tfinger.y = at.y / 720;
    return e;
}

// Two fingers at once: one holds the pedal (and trembles on it) while the other turns the wheel;
// each control follows its own finger, and letting go of one leaves the other held.
TEST_F(RenderFixture, TwoFingersHoldThePedalAndTurnTheWheelTogether) {
    Object& pedal = add_ui(world, "Accelerator", nullptr, {1, 0}, {-100, 100}, {150, 150});  // 1105..1255, 545..695
    pedal.add<Image>();
    DriveButton& drive = pedal.add<DriveButton>();
    drive.role = DriveButton::Role::throttle;
    Object& rim = add_ui(world, "Wheel", nullptr, {0, 0}, {200, 160}, {200, 200});  // centre (200, 560)
    rim.add<Image>();
    SteeringWheel& wheel = rim.add<SteeringWheel>();
    frame();
    const Vec2 centre{200, 560};

    EXPECT_TRUE(screen->handle(world, finger(SDL_FINGERDOWN, 77, {1180, 620})));
    EXPECT_TRUE(screen->handle(world, finger(SDL_FINGERDOWN, 0, centre + Vec2{0, -80})));
    frame();
    EXPECT_TRUE(drive.pressed);
    EXPECT_TRUE(wheel.held);
    // A quarter turn clockwise, the pedal finger moving a little after it.
    screen->handle(world, finger(SDL_FINGERMOTION, 0, centre + Vec2{80, 0}));
    screen->handle(world, finger(SDL_FINGERMOTION, 77, {1183, 618}));
    frame();
    EXPECT_NEAR(wheel.angle, 90, 0.5f) << "the wheel follows its own finger, not the one that moved last";
    EXPECT_TRUE(drive.pressed);

    screen->handle(world, finger(SDL_FINGERUP, 0, centre + Vec2{80, 0}));
    frame();
    EXPECT_FALSE(wheel.held);
    EXPECT_TRUE(drive.pressed);
    EXPECT_TRUE(world.input().pointer_held()) << "one finger is still down";
    screen->handle(world, finger(SDL_FINGERUP, 77, {1183, 618}));
    EXPECT_FALSE(drive.pressed);
    EXPECT_FALSE(world.input().pointer_held());
}

// F12 asks for a screenshot once, and is no key of the game's.
TEST_F(RenderFixture, TheScreenshotKeyAsksForOnePicture) {
    EXPECT_FALSE(screen->take_screenshot_request());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    EXPECT_TRUE(screen->handle(world, e));
    e.key.repeat = 1;
    EXPECT_TRUE(screen->handle(world, e));
    EXPECT_TRUE(screen->take_screenshot_request());
    EXPECT_FALSE(screen->take_screenshot_request()) << "a held key is one picture";
}

// The mouse events SDL makes of a finger are not a second press.
TEST_F(PointerFixture, TheMouseEventsMadeOfAFingerAreNotASecondPress) {
    screen->handle(world, finger(SDL_FINGERDOWN, 5, {640, 360}));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 640;
    e.button.y = 360;
    screen->handle(world, e);
    e.type = SDL_MOUSEBUTTONUP;
    screen->handle(world, e);
    screen->handle(world, finger(SDL_FINGERUP, 5, {640, 360}));
    EXPECT_EQ(counter->hits, 1);
}

// On-screen driving controls get the pointer's down and up, wherever the release happens.
TEST_F(RenderFixture, DriveButtonIsHeldWhileThePointerIs) {
    Object& pedal = add_ui(world, "Accelerator", nullptr, {1, 0}, {-100, 100}, {150, 150});  // 1105..1255, 545..695
    pedal.add<Image>();
    DriveButton& drive = pedal.add<DriveButton>();
    drive.role = DriveButton::Role::throttle;
    frame();
    screen->pointer_down(world, {1180, 620});
    EXPECT_TRUE(drive.pressed);
    screen->pointer_move(world, {600, 300});
    EXPECT_TRUE(drive.pressed);
    screen->pointer_up(world, {600, 300});
    EXPECT_FALSE(drive.pressed);
}

// A control with a place but no picture of its own still takes presses; a press goes to the
// nearest object with behaviour when it lands on a plain picture inside it.
TEST_F(RenderFixture, PressReachesTheControlThatOwnsThePicture) {
    Object& stick = add_ui(world, "Joystick", nullptr, {0, 0}, {150, 150}, {200, 200});  // 50..250, 470..670
    DriveButton& control = stick.add<DriveButton>();
    Object& knob = add_ui(world, "Knob", &stick, {0.5f, 0.5f}, {}, {80, 80});
    knob.add<Image>();
    EXPECT_EQ(render::pointer_receiver(knob), &stick);
    screen->pointer_down(world, {150, 570});  // on the knob
    EXPECT_TRUE(control.pressed);
    screen->pointer_up(world, {150, 570});
    EXPECT_FALSE(control.pressed);
    screen->pointer_down(world, {60, 480});  // on the control, off the knob
    EXPECT_TRUE(control.pressed);
    screen->pointer_up(world, {60, 480});
}

// The input's pointer is in interface pixels of the reference screen, origin top left.
TEST_F(RenderFixture, PointerPositionInInterfacePixels) {
    screen->pointer_move(world, {320, 180});
    EXPECT_EQ(world.input().pointer_position(), (Vec2{320, 180}));
    screen->pointer_down(world, {1000, 700});
    EXPECT_EQ(world.input().pointer_position(), (Vec2{1000, 700}));
    EXPECT_TRUE(world.input().pointer_held());
}

// --- keys and tilt ------------------------------------------------------------------------------

struct KeyCase {
    SDL_Scancode scancode;
    Key key;
};

class KeyTest : public RenderFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyEventsPressAndReleaseTheKey) {
    const KeyCase c = GetParam();
    ASSERT_EQ(render::key_for(c.scancode), c.key);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.scancode;
    screen->handle(world, e);
    world.step_frame(16667);
    EXPECT_TRUE(world.input().key_down(c.key));
    EXPECT_TRUE(world.input().key_held(c.key));
    e.type = SDL_KEYUP;
    screen->handle(world, e);
    world.step_frame(16667);
    EXPECT_TRUE(world.input().key_up(c.key));
    EXPECT_FALSE(world.input().key_held(c.key));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         ::testing::Values(KeyCase{SDL_SCANCODE_ESCAPE, Key::escape},
                                           KeyCase{SDL_SCANCODE_AC_BACK, Key::escape}, KeyCase{SDL_SCANCODE_P, Key::p},
                                           KeyCase{SDL_SCANCODE_UP, Key::up}, KeyCase{SDL_SCANCODE_LEFT, Key::left},
                                           KeyCase{SDL_SCANCODE_W, Key::w}, KeyCase{SDL_SCANCODE_D, Key::d},
                                           KeyCase{SDL_SCANCODE_SPACE, Key::space},
                                           KeyCase{SDL_SCANCODE_RETURN, Key::enter}));

TEST(KeyMap, OtherKeysAreNotTheGames) {
    EXPECT_EQ(render::key_for(SDL_SCANCODE_F1), std::nullopt);
    EXPECT_EQ(render::key_for(SDL_SCANCODE_Z), std::nullopt);
}

TEST_F(RenderFixture, ArrowKeysTiltTheDeviceGradually) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    screen->handle(world, e);
    screen->update_input(world, 0.125);
    EXPECT_FLOAT_EQ(world.input().acceleration().x, 0.5f);
    screen->update_input(world, 0.5);
    EXPECT_FLOAT_EQ(world.input().acceleration().x, 1.0f);
    e.type = SDL_KEYUP;
    screen->handle(world, e);
    screen->update_input(world, 0.125);
    EXPECT_FLOAT_EQ(world.input().acceleration().x, 0.5f);
}

TEST_F(RenderFixture, RightMouseButtonTiltsTowardTheMouse) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 320;  // half way to the left edge
    e.button.y = 360;
    screen->handle(world, e);
    screen->update_input(world, 1.0);
    EXPECT_FLOAT_EQ(world.input().acceleration().x, -0.5f);
    EXPECT_FLOAT_EQ(world.input().acceleration().y, 0.0f);
}

TEST_F(RenderFixture, ClosingTheWindowEndsTheGame) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    EXPECT_FALSE(screen->handle(world, e));
}

}  // namespace
}  // namespace cb::test
