// The game's scenes as the window shows them: the main menu, the garage and a mission after the
// passengers have boarded, each drawn offscreen and probed where the layout puts its widgets.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "play/game_on_screen.h"
#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/content/texture_file.h"
#include "runtime/interface/view.h"
#include "runtime/render/render_fixture.h"
#include "runtime/render/screen.h"
#include "scenes/buses.h"
#include "scenes/scenes.h"
#include "support/full_disk.h"
#include "support/harness.h"

namespace {

using cb::Object;
using cb::render::Pixels;
using cb::render::ScreenRect;
using cb::test::colour_count;
using cb::test::share;

struct SceneOnScreen : cb::test::GameOnScreen {
    cb::render::FrameReport report;

    Pixels draw() {
        report = draw_frame();
        return window->read_pixels();
    }
    Object& active(std::string_view name) {
        for (Object* o : w.objects())
            if (o->name() == name && o->active_in_hierarchy()) return *o;
        throw std::runtime_error("no active object named " + std::string(name));
    }
    ScreenRect rect(std::string_view name) { return screen->canvas().rect_of(active(name)); }
    // The share of a widget's rectangle drawn in its own image colour.
    float own_colour_share(const Pixels& p, std::string_view name) {
        const cb::Image* image = active(name).get<cb::Image>();
        if (!image) throw std::runtime_error(std::string(name) + " has no image");
        const cb::Color want = image->color;
        return share(p, rect(name), [&](cb::Color c) { return cb::test::near(c, want, 0.1f); });
    }
    // The first mission with the bus standing at rest on its pick-up point, as the simulator's
    // place-bus puts it.
    void start_mission_on_the_pickup() {
        h.prefs().set_int("Level", 0);
        h.prefs().set_int("WeaponNo", 0);
        h.load("Scene_01");
        h.frames(1);
        Object* bus = w.find_with_tag("Player");
        ASSERT_NE(bus, nullptr);
        const std::vector<Object*> stops = w.find_all_with_tag("FrontTrigger");
        ASSERT_FALSE(stops.empty());
        const cb::Vec3 at = stops.front()->position();
        bus->set_position({at.x, bus->position().y, at.z});
        bus->set_rotation(cb::Quat::euler(0, stops.front()->euler_angles().y, 0));
        if (auto* body = bus->get<cb::Rigidbody>()) body->set_velocity({});
        PassengerController::CanOutPoint_Enable = false;
    }
    Object& named(std::string_view name) {
        for (Object* o : w.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    void click(std::string_view name) {
        const cb::render::PressResult r = screen->click(w, name);
        ASSERT_TRUE(r.clicked) << r.error;
    }
};

bool bright(cb::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

// The share of the pixels within `radius` of `centre` (window pixels) that pass `test`.
template <class Test>
float disc_share(const Pixels& p, cb::Vec2 centre, float from, float radius, Test test) {
    int hits = 0, total = 0;
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
        for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius); ++x) {
            const float d = std::hypot(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y);
            if (d < from || d > radius) continue;
            ++total;
            hits += test(p.at(x, y)) ? 1 : 0;
        }
    return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
}

TEST_F(SceneOnScreen, ABusWheelShowsItsTyreAndHubWithNothingOfTheBodyShowingThrough) {
    cb::Object& bus = w.create("Bus");
    citybus::scenes::add_bus_look(w, bus, citybus::scenes::kBuses[0]);
    // Square on to the right rear wheel (x 1.12, axle 2.6 m behind), level with its hub.
    cb::test::add_camera(w, "Eye", {12, 0.5f, -2.6f}, {0, 0.5f, -2.6f});
    cb::Object& sun = w.create("Sun");
    sun.set_rotation(cb::Quat::look_rotation({-1, 0, 0}));
    sun.add<cb::Light>().kind = cb::Light::Kind::directional;
    h.frames(1);
    const Pixels p = draw();
    // About 11 m from the tyre's face at 60 degrees: 56 pixels a metre, a tyre of 28 pixels' radius.
    const cb::Vec2 centre{640, 360};
    auto body = [](cb::Color c) { return c.r > 0.4f && c.g > 0.3f && c.b < 0.25f; };
    auto tyre = [](cb::Color c) { return c.r + c.g + c.b < 0.4f; };
    auto hub = [](cb::Color c) { return c.r > 0.3f && std::abs(c.r - c.b) < 0.1f; };
    EXPECT_EQ(disc_share(p, centre, 0, 24, body), 0.0f) << "no speck of the body on the wheel";
    EXPECT_GT(disc_share(p, centre, 0, 12, hub), 0.95f);
    EXPECT_GT(disc_share(p, centre, 18, 24, tyre), 0.95f);
    EXPECT_GT(disc_share(p, centre, 34, 40, body), 0.2f) << "the body behind the wheel";
}

TEST_F(SceneOnScreen, TheMainMenuShowsItsLoadingOverlayThenItsButtonsOverTheBusOnItsStage) {
    h.load("Splash");
    h.seconds(1);
    ASSERT_EQ(w.scene_name(), "MainMenu");
    const Pixels loading = draw();
    const cb::Color overlay = active("Loading1").get<cb::Image>()->color;
    EXPECT_GT(share(loading, rect("PlayBtn"), [&](cb::Color c) { return cb::test::near(c, overlay, 0.05f); }), 0.9f)
        << "the loading overlay covers the menu";
    EXPECT_GT(share(loading, rect("LoadingTxt"), [](cb::Color c) { return c.r + c.g + c.b > 1.0f; }), 0.02f);

    h.seconds(2);
    const Pixels p = draw();
    EXPECT_TRUE(report.has_view) << "the menu's camera draws the stage";
    EXPECT_GT(report.scene.meshes, 5);
    EXPECT_GT(colour_count(p), 50u) << "not a blank or single-colour frame";
    for (const char* button : {"PlayBtn", "SettingsBtn", "ExitBtn"}) {
        SCOPED_TRACE(button);
        EXPECT_GT(own_colour_share(p, button), 0.6f) << "the button is drawn in its colour";
        EXPECT_GT(share(p, rect(button), [](cb::Color c) { return c.r + c.g + c.b < 0.6f; }), 0.01f)
            << "with its dark label on it";
    }
}

TEST_F(SceneOnScreen, AStoreThatCannotSaveIsSaidOnScreenForAFewSecondsOnce) {
    std::optional<cb::test::Harness> unsaved;
    {
        const cb::test::FullDisk full;
        unsaved.emplace(cb::test::HarnessOptions{.platform = cb::DevicePlatform::desktop});
    }
    cb::World& game = unsaved->world();
    ASSERT_FALSE(game.prefs().saves());
    citybus::scenes::register_all(game);
    const auto gold_share = [&](const Pixels& p, const ScreenRect& r) {
        return share(p, r, [](cb::Color c) { return cb::test::near(c, {1.0f, 0.84f, 0.20f, 1}, 0.15f); });
    };
    unsaved->load("Splash");
    unsaved->seconds(1);
    Object* line = nullptr;
    for (Object* o : game.objects())
        if (o->name() == "SaveWarning") line = o;
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->active_in_hierarchy());
    const ScreenRect at = screen->canvas().rect_of(*line);
    screen->draw(game);
    EXPECT_GT(gold_share(window->read_pixels(), at), 0.05f) << "the warning's letters are drawn";

    unsaved->seconds(9);
    ASSERT_EQ(game.scene_name(), "MainMenu");
    screen->draw(game);
    EXPECT_FALSE(line->active_in_hierarchy());
    EXPECT_LT(gold_share(window->read_pixels(), at), 0.01f) << "and gone after a few seconds";
}

TEST_F(SceneOnScreen, ThePlayButtonOpensTheGarageWithItsSelectButton) {
    h.load("MainMenu");
    h.seconds(3);  // past the loading overlay
    click("PlayBtn");
    h.seconds(1);
    const Pixels p = draw();
    EXPECT_TRUE(active("GaragePanel").active_in_hierarchy());
    EXPECT_GT(colour_count(p), 50u);
    EXPECT_GT(own_colour_share(p, "SelectBtn"), 0.6f);
    EXPECT_GT(share(p, rect("GarageTitle"), [](cb::Color c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.4f; }), 0.05f)
        << "the gold title";
    // The bus on the turntable fills the middle of the screen between the arrows.
    const ScreenRect middle{440, 300, 400, 120};
    EXPECT_GT(share(p, middle, [](cb::Color c) { return c.r > 0.5f && c.g > 0.4f && c.b < 0.3f; }), 0.2f)
        << "the yellow bus";
}

TEST_F(SceneOnScreen, BoardingSwingsTheViewToTheDoorAndHidesTheControlsUntilTheLastPassengerIsIn) {
    ASSERT_NO_FATAL_FAILURE(start_mission_on_the_pickup());
    const cb::VehicleCamera* rig = cb::VehicleCamera::instance.get();
    ASSERT_NE(rig, nullptr);
    const Object& eye = *rig->object().child(0);
    const Object& bus = *w.find_with_tag("Player");
    Object& throttle = named("Throttle");
    Object& controls = named("BusControls");
    // The share of the throttle pedal's rectangle that the driving controls change on screen: the
    // frame as drawn, against the same moment drawn with the controls taken away.
    auto controls_shown = [&]() {
        const Pixels with = draw();
        const bool was_active = controls.active_self();
        controls.set_active(false);
        const Pixels without = draw();
        controls.set_active(was_active);
        const ScreenRect r = screen->canvas().rect_of(throttle);
        int changed = 0, total = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
                const cb::Color a = with.at(x, y), b = without.at(x, y);
                ++total;
                changed += cb::test::near(a, b, 0.03f) ? 0 : 1;
            }
        return static_cast<float>(changed) / static_cast<float>(std::max(total, 1));
    };
    EXPECT_GT(controls_shown(), 0.5f) << "the driving controls before the door opens";

    for (int i = 0; i < 60 * 10 && rig->orbitX != 220; ++i) h.frames(1);
    ASSERT_EQ(rig->orbitX, 220) << "the door opens into the boarding view";
    h.seconds(1.5);  // the rig swings round
    const float boarding_controls = controls_shown();
    const std::optional<cb::render::View> view = cb::render::screen_view(w);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->source, &eye) << "the screen shows the chase rig's view";
    EXPECT_LT((view->position - eye.position()).length(), 0.01f);
    // The view has swung round to the door's side, ahead of the rear.
    const cb::Vec3 offset = bus.rotation().inverse() * (view->position - bus.position());
    EXPECT_GT(offset.x, 2) << "on the door's side of the bus";
    EXPECT_FALSE(throttle.active_in_hierarchy());
    EXPECT_EQ(boarding_controls, 0.0f) << "no driving while the door is open";

    for (int i = 0; i < 60 * 25 && !PassengerController::CanOutPoint_Enable; ++i) h.frames(1);
    ASSERT_TRUE(PassengerController::CanOutPoint_Enable) << "the passengers board";
    h.seconds(2);
    EXPECT_EQ(rig->orbitX, 180);
    const cb::Vec3 behind = bus.rotation().inverse() * (cb::render::screen_view(w)->position - bus.position());
    EXPECT_LT(behind.z, -5) << "back behind the bus";
    EXPECT_GT(controls_shown(), 0.5f) << "the controls are back";
}

// Each control mode driven through the window's pointer, as a mouse would: a press on the
// control, a drag, and what the selector then asks of the bus.
struct DragCase {
    const char* name;
    int mode;
    const char* control;
    cb::Vec2 press;  // window pixels from the control's centre (+y down)
    cb::Vec2 drag;   // where the pointer then goes, from the centre
    float steer;     // what the selector then asks, within 0.1
    float throttle;
};

class ControlDrag : public SceneOnScreen, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ControlDrag, TheControlOfTheModeDrivesTheBus) {
    const DragCase c = GetParam();
    h.prefs().set_int("Level", 0);
    h.load("Scene_01");
    h.seconds(1);
    cb::MobileControls* selector = cb::MobileControls::instance.get();
    ASSERT_NE(selector, nullptr);
    selector->set_control_mode(c.mode);
    h.frames(1);
    (void)draw();
    const cb::Vec2 centre = rect(c.control).center();
    screen->pointer_move(w, centre + c.press);
    screen->pointer_down(w, centre + c.press);
    h.frames(1);
    screen->pointer_move(w, centre + c.drag);
    h.frames(2);
    const cb::DriveInput asked = selector->read_controls();
    EXPECT_NEAR(asked.steer, c.steer, 0.1f);
    EXPECT_NEAR(asked.throttle, c.throttle, 0.1f);
    screen->pointer_up(w, centre + c.drag);
    h.seconds(1);
    EXPECT_NEAR(selector->read_controls().steer, 0, 0.01f) << "let go, the control returns";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ControlDrag,
    ::testing::Values(DragCase{"touch_right", 0, "SteerRight", {0, 0}, {0, 0}, 1, 0},
                      DragCase{"pedal", 0, "Throttle", {0, 0}, {0, 0}, 0, 1},
                      // A quarter turn clockwise from the top of the wheel: 90 of its 270 degrees.
                      DragCase{"wheel_quarter_turn", 2, "SteeringWheel", {0, -100}, {100, 0}, 0.33f, 0},
                      DragCase{"wheel_back_left", 2, "SteeringWheel", {0, -100}, {-100, 0}, -0.33f, 0},
                      DragCase{"joystick_ahead", 3, "Joystick", {0, 0}, {0, -100}, 0, 1},
                      DragCase{"joystick_left", 3, "Joystick", {0, 0}, {-40, 0}, -0.5f, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SceneOnScreen, TiltModeSteersByTheRightMouseButtonOrTheArrowKeys) {
    h.load("Scene_01");
    h.seconds(1);
    cb::MobileControls* selector = cb::MobileControls::instance.get();
    ASSERT_NE(selector, nullptr);
    selector->set_control_mode(1);
    // The mouse held a quarter of the window right of its centre, for a second.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 960;
    press.button.y = 360;
    ASSERT_TRUE(screen->handle(w, press));
    screen->update_input(w, 1.0);
    h.frames(1);
    EXPECT_NEAR(selector->read_controls().steer, 0.5f * selector->tiltSensitivity, 0.05f);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    ASSERT_TRUE(screen->handle(w, release));
    screen->update_input(w, 1.0);
    h.frames(1);
    EXPECT_NEAR(selector->read_controls().steer, 0, 0.01f);
    // The left arrow key tilts to the left (and steers, as the keys do in every mode).
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_LEFT;
    ASSERT_TRUE(screen->handle(w, key));
    screen->update_input(w, 1.0);
    h.frames(1);
    EXPECT_LT(w.input().acceleration().x, -0.9f);
    EXPECT_NEAR(selector->read_controls().steer, -1, 0.01f);
    key.type = SDL_KEYUP;
    ASSERT_TRUE(screen->handle(w, key));
}

// The city never moves, so from its second frame it is drawn in merged meshes: far fewer draws
// than it has parts, and the picture it draws with each part alone.
TEST_F(SceneOnScreen, TheCityIsDrawnInFarFewerDrawsThanItHasParts) {
    h.load("Scene_01");
    std::vector<cb::MeshRenderer*> city;
    for (cb::MeshRenderer* r : w.find_components<cb::MeshRenderer>())
        if (r->stays_put) city.push_back(r);
    ASSERT_GT(city.size(), 100u) << "the city's buildings, roads and kerbs stay put";
    for (cb::MeshRenderer* r : city) r->stays_put = false;
    const Pixels alone = draw();
    const int calls_alone = report.scene.draw_calls;
    for (cb::MeshRenderer* r : city) r->stays_put = true;
    draw();
    const Pixels merged = draw();
    EXPECT_GT(report.scene.batches, 0);
    // The street lamps cut the city into batches of the lamps that reach them.
    EXPECT_LT(report.scene.draw_calls * 5, calls_alone * 3);
    EXPECT_LT(report.scene.batches * 2, static_cast<int>(city.size()));
    int differing = 0;
    for (std::size_t i = 0; i < alone.rgba.size(); ++i)
        if (std::abs(int(alone.rgba[i]) - int(merged.rgba[i])) > 2) ++differing;
    EXPECT_LT(differing, static_cast<int>(alone.rgba.size() / 500)) << "the same picture";
}

TEST_F(SceneOnScreen, TheNitroButtonSoundsWhilePressedAndStopsOnRelease) {
    h.load("Scene_01");
    h.seconds(1);
    const cb::Vec2 at = rect("NitroBtn").center();
    const cb::AudioSource& whoosh = *active("NitroBtn").get<cb::AudioSource>();
    screen->pointer_move(w, at);
    screen->pointer_down(w, at);
    h.frames(2);
    EXPECT_TRUE(whoosh.playing());
    EXPECT_TRUE(active("NosPartical").active_in_hierarchy()) << "the flame";
    screen->pointer_up(w, at);
    h.frames(2);
    EXPECT_FALSE(whoosh.playing());
}

TEST_F(SceneOnScreen, AMissionAfterBoardingShowsTheCityTheFuelGaugeAndTheClock) {
    ASSERT_NO_FATAL_FAILURE(start_mission_on_the_pickup());
    for (int i = 0; i < 60 * 25 && !PassengerController::CanOutPoint_Enable; ++i) h.frames(1);
    ASSERT_TRUE(PassengerController::CanOutPoint_Enable) << "the passengers board";
    h.seconds(0.5);

    const Pixels p = draw();
    EXPECT_TRUE(report.has_view);
    EXPECT_GT(report.scene.meshes, 30) << "the city, the bus and the traffic";
    EXPECT_EQ(report.texture_views, 1) << "the minimap";
    EXPECT_GT(colour_count(p), 100u);

    // The gauge is filled from its left by the tank's share, in its own colour, over its back.
    const cb::Image& gauge = *active("hudFuelBar").get<cb::Image>();
    ASSERT_GT(gauge.fill_amount, 0.2f);
    const ScreenRect bar = rect("hudFuelBar");
    const ScreenRect filled{bar.x + 2, bar.y + 2, bar.width * gauge.fill_amount * 0.8f, bar.height - 4};
    const ScreenRect empty{bar.x + bar.width * (gauge.fill_amount + 0.05f), bar.y + 2,
                           bar.width * (0.95f - gauge.fill_amount), bar.height - 4};
    const cb::Color fuel = gauge.color;
    auto fuel_colour = [&](cb::Color c) { return cb::test::near(c, fuel, 0.1f); };
    EXPECT_GT(share(p, filled, fuel_colour), 0.9f);
    if (empty.width > 4) {
        EXPECT_LT(share(p, empty, fuel_colour), 0.1f);
    }

    // The clock's digits are light on its dark panel.
    const ScreenRect clock = rect("timerText");
    EXPECT_GT(share(p, clock, bright), 0.03f);
    EXPECT_LT(share(p, clock, bright), 0.6f);
    EXPECT_GT(colour_count(p), 100u);
    // The minimap is a picture of the city, not one colour.
    const ScreenRect map = rect("Minimap");
    EXPECT_GT(share(p, map, [](cb::Color c) { return c.r + c.g + c.b > 1.2f; }), 0.05f);
    EXPECT_GT(share(p, map, [](cb::Color c) { return c.r + c.g + c.b < 0.9f; }), 0.05f);
}

}  // namespace
