/*
 * Builds a bus with its on-screen controls or a chase camera and plays pointer, keyboard and tilt
 * input into the world. Input first changes the state of a button, the wheel or the stick; on the
 * next frame MobileControls turns that state and the keys into the input of the bus's
 * VehicleController, which the tests read back. Most checks therefore follow a frames(1), and
 * those without one test effects that must come at once. The camera tests step the world and
 * compare the rig with its target or with a place in the bus's own space.
 */
#include "platform/physics.h"
#include "platform/ui.h"
#include "runtime/vehicle/vehicle_fixture.h"

namespace cb::test {
namespace {

using Role = DriveButton::Role;

// The on-screen controls as a scene builds them: one panel per mode under the selector, each
// with its buttons, the wheel under the wheel panel and the stick under the joystick panel.
struct ControlsFixture : VehicleFixture {
    Object* bus_object = nullptr;
    MobileControls* controls = nullptr;
    // Indexed by control mode: 0 touch, 1 tilt, 2 wheel, 3 joystick. button() and the panel checks
    // depend on this order.
    std::vector<Object*> panels;
    SteeringWheel* wheel = nullptr;
    Joystick* stick = nullptr;

    void SetUp() override {
        road();
        bus_object = &bus();
        Object& ui = world.create("BusControls");
        controls = &ui.add<MobileControls>();
        const char* names[] = {"touchPanel", "tiltPanel", "wheelPanel", "joystickPanel"};
        for (const char* n : names) {
            Object& p = world.create(n, &ui);
            panels.push_back(&p);
            // A button's name is its panel's name, a dot and the role, such as touchPanel.brake.
            // button() looks it up by the same string, so the two must change together.
            for (Role r : {Role::throttle, Role::brake, Role::left, Role::right, Role::handbrake})
                world.create(std::string(n) + "." + role_name(r), &p).add<DriveButton>().role = r;
        }
        controls->touchPanel = panels[0];
        controls->tiltPanel = panels[1];
        controls->wheelPanel = panels[2];
        controls->joystickPanel = panels[3];
        // Wheel and stick are children of their panels, so hiding a panel hides them with it.
        wheel = &world.create("Wheel", panels[2]).add<SteeringWheel>();
        stick = &world.create("Stick", panels[3]).add<Joystick>();
    }

    static std::string role_name(Role r) {
        switch (r) {
            case Role::throttle:
                return "throttle";
            case Role::brake:
                return "brake";
            case Role::left:
                return "left";
            case Role::right:
                return "right";
            case Role::handbrake:
                return "handbrake";
            case Role::none:
                return "none";
        }
        // Reached only by a value that has no case above.
        return "";
    }

    // r has to be one of the five roles that SetUp() makes buttons for; Role::none has no button
    // to find. The panel may be hidden, which the case for other panels' buttons makes use of.
    DriveButton& button(int mode, Role r) {
        return *panels[static_cast<std::size_t>(mode)]
                    ->find_child(panels[static_cast<std::size_t>(mode)]->name() + "." + role_name(r))
                    ->get<DriveButton>();
    }
    VehicleController& vc() { return controller(*bus_object); }
    void press(DriveButton& b) { world.send_pointer_down(b.object(), PointerEvent{}); }
    void release(DriveButton& b) { world.send_pointer_up(b.object(), PointerEvent{}); }
};

// The mapping table: what each mode makes of each control.
struct Case {
    const char* name;
    int mode;
    // Takes the fixture as an argument because the table is built before any fixture exists.
    std::function<void(ControlsFixture&)> act;
    // In the order throttle, brake, steer, handbrake; steering left is negative.
    DriveInput expected;
};

// Joins the fixture with the parameter, so that a TEST_P body can use the controls and GetParam()
// together.
class ControlModes : public ControlsFixture, public ::testing::WithParamInterface<Case> {};

std::vector<Case> mapping_cases() {
    // These helpers return the action to run later. Mode, role and key are captured by value
    // because the helper's own arguments are gone by then.
    auto button = [](int mode, Role r) { return [mode, r](ControlsFixture& f) { f.press(f.button(mode, r)); }; };
    auto key = [](Key k) { return [k](ControlsFixture& f) { f.keys().press(k); }; };
    // Each row names one control used in one mode. The wheel row sets 135 degrees, half of the
    // wheel's 270, and expects half steering.
    std::vector<Case> cases{
        {"touch_throttle", 0, button(0, Role::throttle), {1, 0, 0, false}},
        {"touch_brake", 0, button(0, Role::brake), {0, 1, 0, false}},
        {"touch_left", 0, button(0, Role::left), {0, 0, -1, false}},
        {"touch_right", 0, button(0, Role::right), {0, 0, 1, false}},
        {"touch_handbrake", 0, button(0, Role::handbrake), {0, 0, 0, true}},
        {"touch_ignores_other_panels", 0, button(1, Role::throttle), {0, 0, 0, false}},
        {"tilt_right",
         1,
         [](ControlsFixture& f) {
             // The expected steering is one and a half times the tilt: 0.4 gives 0.6.
             f.keys().set_tilt({0.4f, 0, 0});
         },
         {0, 0, 0.6f, false}},
        {"tilt_full_left",
         1,
         [](ControlsFixture& f) {
             // At that same factor a tilt of -2 would come to -3, so this row checks that steering
             // is held at -1.
             f.keys().set_tilt({-2, 0, 0});
         },
         {0, 0, -1, false}},
        {"tilt_pedal", 1, button(1, Role::throttle), {1, 0, 0, false}},
        {"tilt_in_touch_mode_steers_nothing",
         0,
         [](ControlsFixture& f) {
             f.keys().set_tilt({0.5f, 0, 0});
         },
         {0, 0, 0, false}},
        {"wheel_half_right", 2, [](ControlsFixture& f) { f.wheel->angle = 135; }, {0, 0, 0.5f, false}},
        {"wheel_pedal_brake", 2, button(2, Role::brake), {0, 1, 0, false}},
        {"joystick_ahead_right",
         3,
         [](ControlsFixture& f) {
             // One stick gives two inputs: y ahead becomes throttle, and x becomes steering.
             f.stick->value = {0.5f, 0.8f};
         },
         {0.8f, 0, 0.5f, false}},
        {"joystick_back",
         3,
         [](ControlsFixture& f) {
             // A stick pulled back becomes a positive brake value, with no negative throttle.
             f.stick->value = {0, -0.6f};
         },
         {0, 0.6f, 0, false}},
        {"joystick_handbrake_button", 3, button(3, Role::handbrake), {0, 0, 0, true}},
    };
    // Keyboard driving works in every mode.
    for (int mode = 0; mode < 4; ++mode) {
        // Nine keys in four modes add 36 rows to the 15 above.
        const std::string m = std::to_string(mode);
        cases.push_back({"key_up", mode, key(Key::up), {1, 0, 0, false}});
        cases.push_back({"key_w", mode, key(Key::w), {1, 0, 0, false}});
        cases.push_back({"key_down", mode, key(Key::down), {0, 1, 0, false}});
        cases.push_back({"key_s", mode, key(Key::s), {0, 1, 0, false}});
        cases.push_back({"key_left", mode, key(Key::left), {0, 0, -1, false}});
        cases.push_back({"key_a", mode, key(Key::a), {0, 0, -1, false}});
        cases.push_back({"key_right", mode, key(Key::right), {0, 0, 1, false}});
        cases.push_back({"key_d", mode, key(Key::d), {0, 0, 1, false}});
        cases.push_back({"key_space", mode, key(Key::space), {0, 0, 0, true}});
    }
    return cases;
}

TEST_P(ControlModes, MapTheirControlsToTheBussInput) {
    const Case& c = GetParam();
    // The mode has to be set before the control is used, because hiding a panel lets go of its
    // buttons.
    controls->set_control_mode(c.mode);
    frames(1);
    c.act(*this);
    // The control has only changed its own state so far; this frame carries it into the bus's
    // input.
    frames(1);
    const DriveInput& in = vc().input;
    EXPECT_NEAR(in.throttle, c.expected.throttle, 1e-5f);
    EXPECT_NEAR(in.brake, c.expected.brake, 1e-5f);
    EXPECT_NEAR(in.steer, c.expected.steer, 1e-5f);
    EXPECT_EQ(in.handbrake, c.expected.handbrake);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlModes, ::testing::ValuesIn(mapping_cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. key_up occurs once per mode, so the mode is added, as
                             // in key_up_mode0.
                             return std::string(p.param.name) + "_mode" + std::to_string(p.param.mode);
                         });

using Controls = ControlsFixture;

TEST_F(Controls, ShowOnlyThePanelOfTheChosenModeAndIgnoreOtherValues) {
    for (int mode = 0; mode < 4; ++mode) {
        controls->set_control_mode(mode);
        EXPECT_EQ(controls->control_mode(), mode);
        // Checks all four panels for each mode, so one left on from the mode before would be
        // noticed.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(panels[static_cast<std::size_t>(p)]->active_self(), p == mode) << mode;
    }
    controls->set_control_mode(2);
    controls->set_control_mode(7);
    EXPECT_EQ(controls->control_mode(), 2) << "mode 7 is ignored";
    controls->set_control_mode(-1);
    EXPECT_EQ(controls->control_mode(), 2);
    // An ignored value must leave the panels alone too, not just the number of the mode.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(panels[static_cast<std::size_t>(p)]->active_self(), p == 2);
}

TEST_F(Controls, ReleasingAButtonEndsItsInput) {
    controls->set_control_mode(0);
    DriveButton& gas = button(0, Role::throttle);
    press(gas);
    EXPECT_TRUE(gas.pressed);
    frames(1);
    EXPECT_EQ(vc().input.throttle, 1);
    release(gas);
    EXPECT_FALSE(gas.pressed);
    frames(1);
    EXPECT_EQ(vc().input.throttle, 0);
    press(gas);
    // Lets go without any pointer event, and at once, with no frame in between.
    gas.clear_pressed();
    EXPECT_FALSE(gas.pressed);
}

TEST_F(Controls, AHiddenButtonLetsGo) {
    controls->set_control_mode(0);
    DriveButton& gas = button(0, Role::throttle);
    press(gas);
    controls->set_control_mode(1);  // its panel goes; the pointer can no longer release it
    // No frame has run since the switch, so the button must be let go while its panel is being
    // hidden.
    EXPECT_FALSE(gas.pressed);
}

TEST_F(Controls, DisablingTheSelectorClearsTheBussInputAndAnAutopilotIsLeftAlone) {
    controls->set_control_mode(0);
    // This key stays held to the end of the test, so each zero throttle below comes from the
    // selector and not from a release.
    keys().press(Key::up);
    frames(1);
    EXPECT_EQ(vc().input.throttle, 1);
    controls->object().set_active(false);  // the boarding view hides the driving controls
    // Read without a frame in between: disabling the selector has to clear the input itself,
    // otherwise the bus would keep its last throttle.
    EXPECT_EQ(vc().input.throttle, 0);
    frames(2);
    EXPECT_EQ(vc().input.throttle, 0);
    controls->object().set_active(true);
    // Marks the input as belonging to something other than these controls.
    vc().external_input = true;
    vc().input.steer = 0.25f;
    // The selector is active again and the up key is still down, yet it may neither overwrite the
    // steering of 0.25 nor add throttle.
    frames(2);
    EXPECT_EQ(vc().input.steer, 0.25f);
    EXPECT_EQ(vc().input.throttle, 0);
}

TEST_F(Controls, WhileTheControlsAreHiddenNoKeyDrivesTheBus) {
    controls->set_control_mode(2);
    keys().press(Key::up);
    keys().press(Key::right);
    frames(1);
    EXPECT_TRUE(controls->driving_controls_shown());
    EXPECT_EQ(vc().input.throttle, 1);
    // The boarding view hides the panels while the selector itself stays on.
    panels[2]->set_active(false);
    // The selector still runs here, unlike in the test before, so it has to notice the hidden
    // panel itself and write zeros.
    frames(1);
    EXPECT_FALSE(controls->driving_controls_shown());
    EXPECT_EQ(vc().input.throttle, 0);
    EXPECT_EQ(vc().input.steer, 0);
    seconds(3);
    EXPECT_LT(vc().speed(), 0.5f) << "three seconds of the up key with the controls hidden";
    panels[2]->set_active(true);
    // The keys were never released, so the input returns with the panel and needs no new press.
    frames(1);
    EXPECT_TRUE(controls->driving_controls_shown());
    EXPECT_EQ(vc().input.throttle, 1);
}

TEST_F(Controls, KeyboardDrivesTheBusForReal) {
    controls->set_control_mode(2);
    keys().press(Key::w);
    seconds(5);
    EXPECT_GT(vc().speed(), 15);
    keys().release(Key::w);
    keys().press(Key::s);
    // Waits until the bus has nearly stopped. The speed is checked again afterwards, so a bus that
    // never slows down fails the test.
    run_until([&] { return vc().speed() < 0.5f; }, 10);
    EXPECT_LT(vc().speed(), 0.5f);
}

TEST_F(Controls, TheFirstLiveSelectorRegisters) {
    EXPECT_EQ(MobileControls::instance.get(), controls);
    auto& second = world.create("Other").add<MobileControls>();
    EXPECT_EQ(MobileControls::instance.get(), controls);
    world.destroy(controls->object());
    // Lets the destruction take effect before the registration is read.
    frames(1);
    // The second selector is still alive but does not move up: only a selector created while the
    // place is empty takes it.
    EXPECT_TRUE(MobileControls::instance.empty());
    auto& third = world.create("Third").add<MobileControls>();
    EXPECT_EQ(MobileControls::instance.get(), &third);
    (void)second;
}

TEST_F(Controls, SteeringWheelFollowsThePointerRoundItsCentreAndReturnsWhenReleased) {
    // The wheel at the bottom left: centre at (-440, -200) from the screen's centre, that is
    // (200, 560) in pointer pixels.
    auto& rect = wheel->object().add<LayoutRect>();
    rect.anchor = {0.5f, 0.5f};
    rect.anchored_position = {-440, -200};
    rect.size = {200, 200};
    // The 1280x720 screen has its centre at (640, 360), and 640 - 440 = 200. Layout y grows
    // upwards and pointer y downwards, so -200 becomes 360 + 200 = 560.
    const Vec2 centre{200, 560};
    keys().set_pointer(centre + Vec2{0, -80}, true);  // above the centre
    world.send_pointer_down(wheel->object(), PointerEvent{centre + Vec2{0, -80}});
    // Runs with the pointer still where it took hold, so the turn is counted from the top of the
    // wheel.
    frames(1);
    keys().set_pointer(centre + Vec2{80, 0}, true);  // a quarter turn clockwise: to the right
    frames(1);
    EXPECT_NEAR(wheel->angle, 90, 0.5f);
    // The pointer goes round in quarter turns, so each change stays below half a turn and its
    // direction is clear. The next step crosses the half turn, where an angle measured from the
    // centre changes sign and must not throw the wheel back.
    keys().set_pointer(centre + Vec2{0, 80}, true);  // half a turn
    frames(1);
    keys().set_pointer(centre + Vec2{-80, 0}, true);
    frames(1);
    EXPECT_NEAR(wheel->angle, 270, 0.5f) << "three quarters, past the half turn";
    keys().set_pointer(centre + Vec2{0, -80}, true);
    frames(1);
    // The last quarter would make 360, but the wheel stops at 270.
    EXPECT_NEAR(wheel->angle, 270, 0.5f) << "held at maxAngle";
    world.send_pointer_up(wheel->object(), PointerEvent{});
    keys().set_pointer(centre, false);
    frames(30);  // half a second at 400 degrees a second
    EXPECT_NEAR(wheel->angle, 270 - 400 * 0.5f, 2);
    frames(60);
    // After the first 30 frames about 70 degrees are left, which take less than 0.2 s. The rest of
    // this second shows that the wheel stops exactly at 0 and does not swing past it.
    EXPECT_EQ(wheel->angle, 0) << "back at the centre";
}

TEST_F(Controls, SteeringWheelTurnsRoundItsOwnCentreOnAWiderScreen) {
    // A 1600x720 window shows a wider screen: a wheel placed from the middle sits 160 pixels
    // further right than on the 1280x720 one.
    keys().set_interface_size({1600, 720});
    auto& rect = wheel->object().add<LayoutRect>();
    rect.anchored_position = {-440, -200};
    rect.size = {200, 200};
    // Half of 1600 less 440 is 360. The height is still 720, so y is the same 560 as before.
    const Vec2 centre{360, 560};
    keys().set_pointer(centre + Vec2{0, -80}, true);
    world.send_pointer_down(wheel->object(), PointerEvent{centre + Vec2{0, -80}});
    frames(1);
    keys().set_pointer(centre + Vec2{80, 0}, true);
    frames(1);
    // A wheel that still took (200, 560) as its centre would see the pointer go from (160, -80) to
    // (240, 0) beside it and turn only about 27 degrees.
    EXPECT_NEAR(wheel->angle, 90, 0.5f);
}

TEST_F(Controls, SteeringWheelWithoutALayoutTurnsWithHorizontalDrag) {
    keys().set_pointer({500, 300}, true);
    world.send_pointer_down(wheel->object(), PointerEvent{{500, 300}});
    // The drag counts from the place in the pointer-down event, as no frame runs between the press
    // and this move. Only the 60 pixels sideways matter, at one degree per pixel; the 20 down do
    // not.
    keys().set_pointer({560, 320}, true);
    frames(1);
    EXPECT_NEAR(wheel->angle, 60, 1e-3f);
    // Steering is the share of the full 270 degrees, here about 0.22.
    EXPECT_NEAR(wheel->steer(), 60.0f / 270.0f, 1e-5f);
}

TEST_F(Controls, JoystickFollowsTheDragAndCentresWhenReleased) {
    keys().set_pointer({1000, 500}, true);
    world.send_pointer_down(stick->object(), PointerEvent{{1000, 500}});
    // A drag of 40 right and 60 up gives (0.5, 0.75), so 80 pixels make a full deflection. Up is
    // positive on the stick although pointer y grows downwards.
    keys().set_pointer({1040, 440}, true);  // right and up
    frames(1);
    EXPECT_NEAR(stick->value.x, 0.5f, 1e-5f);
    EXPECT_NEAR(stick->value.y, 0.75f, 1e-5f);
    // 400 pixels would be five full deflections; the stick is held at length 1.
    keys().set_pointer({1400, 500}, true);
    frames(1);
    EXPECT_NEAR(stick->value.length(), 1, 1e-5f) << "a full deflection at most";
    world.send_pointer_up(stick->object(), PointerEvent{});
    // No frame has run since the release, so the stick centres in the pointer-up event itself.
    EXPECT_EQ(stick->value, Vec2{});
}

// Chase camera -----------------------------------------------------------------------------------

using Camera = ControlsFixture;

TEST_F(Camera, FollowsBehindTheBusAndLooksAtIt) {
    Object& rig = world.create("VehicleCamera");
    rig.set_tag("VehicleCamera");
    // The camera component moves the rig; the child under it is what has to look at the bus.
    Object& view = world.create("View", &rig);
    auto& cam = rig.add<VehicleCamera>();
    cam.playerCar = bus_object;
    EXPECT_EQ(VehicleCamera::instance.get(), &cam);
    // A single frame is enough: the first placement goes straight behind the bus, without gliding
    // in from where the rig was created.
    frames(1);
    const Vec3 b = bus_object->position();
    EXPECT_NEAR(rig.position().z, b.z - cam.distance, 0.01f) << "behind, the bus facing +Z";
    EXPECT_NEAR(rig.position().y, b.y + cam.height, 0.01f);
    EXPECT_NEAR(rig.position().x, b.x, 0.01f);
    EXPECT_GT(view.forward().z, 0.9f) << "its view child looks ahead at the bus";

    keys().press(Key::up);
    seconds(6);
    // Measured while the bus is driving. With smooth following the rig trails its moving target,
    // so no lag at all would be as wrong as too much.
    const Vec3 lag = rig.position() - cam.target_position();
    EXPECT_GT(lag.length(), 0.5f) << "it follows smoothly, a little behind its target";
    EXPECT_LT(lag.length(), 5.0f);
    keys().release(Key::up);
    // The handbrake stops the bus, and the eight seconds also give the camera time to close the
    // gap.
    keys().press(Key::space);
    seconds(8);
    EXPECT_LT(distance(rig.position(), cam.target_position()), 0.05f) << "and catches up";
}

TEST_F(Camera, TheBoardingViewSwingsRoundToTheFront) {
    Object& rig = world.create("VehicleCamera");
    auto& cam = rig.add<VehicleCamera>();
    cam.playerCar = bus_object;
    frames(1);
    cam.orbitX = 220;  // what CameraON sets
    cam.orbitY = -15;
    cam.direction = -1;
    // The orbit swings round over time, so the place is checked only after it has had time to
    // settle.
    seconds(3);
    // In the bus's own space +Z is ahead and +X is to its right, whichever way the bus faces.
    const Vec3 local = bus_object->inverse_transform_point(rig.position());
    EXPECT_GT(local.z, 5) << "ahead of the bus";
    EXPECT_GT(local.x, 5) << "on its right";
    EXPECT_LT(local.y, cam.height) << "lowered by the orbit pitch";
    // An orbit of 180 and 0 with direction 1 is the plain view from behind.
    cam.orbitX = 180;
    cam.orbitY = 0;
    cam.direction = 1;
    // Puts the rig at its target at once, so the next check needs no frames in between.
    cam.snap();
    EXPECT_LT(bus_object->inverse_transform_point(rig.position()).z, -cam.distance + 0.1f);
}

// A building between the bus and where the chase view would stand pulls the view in along the
// ray from the bus, in front of the wall, and the view glides back out once the way is clear.
TEST_F(Camera, StaysInFrontOfAWallBehindTheBus) {
    Object& rig = world.create("VehicleCamera");
    auto& cam = rig.add<VehicleCamera>();
    cam.playerCar = bus_object;
    const Vec3 b = bus_object->position();
    Object& wall = world.create("Wall");
    wall.set_position(b + Vec3{0, 5, -8});  // the bus faces +Z; the view stands 14 m behind
    // One metre thick and centred 8 m behind the bus, so the near face is at 7.5 m and cuts the
    // line to the view at 14 m.
    wall.add<BoxCollider>().size = {30, 10, 1};
    frames(2);
    EXPECT_GT(rig.position().z, b.z - 7.5f) << "in front of the wall's face at z - 7.5";
    EXPECT_LT(rig.position().z, b.z - 2) << "still behind the bus";
    wall.set_active(false);
    // The view takes time to glide back out, so a check right after the wall goes would come too
    // early.
    seconds(3);
    EXPECT_LT(distance(rig.position(), cam.target_position()), 0.1f);
}

// A trigger volume or a moving body on the way (a stop marker, a traffic car) does not pull the
// view in.
TEST_F(Camera, LooksThroughTriggersAndBodies) {
    Object& rig = world.create("VehicleCamera");
    auto& cam = rig.add<VehicleCamera>();
    cam.playerCar = bus_object;
    const Vec3 b = bus_object->position();
    Object& marker = world.create("Marker");
    marker.set_position(b + Vec3{0, 4, -8});
    auto& volume = marker.add<BoxCollider>();
    volume.size = {30, 10, 1};
    // Apart from standing a metre lower, this box matches the wall in the test above; being a
    // trigger is what must let the view through.
    volume.trigger = true;
    Object& car = world.create("Car");
    car.set_position(b + Vec3{0, 4, -10});
    // The second box is solid, but it belongs to a body. Even a kinematic one counts as something
    // that moves.
    car.add<Rigidbody>().kinematic = true;
    car.add<BoxCollider>().size = {30, 10, 1};
    frames(2);
    // The tight limit shows that the view was not pulled in at all, not just less than by a wall.
    EXPECT_LT(distance(rig.position(), cam.target_position()), 0.01f);
}

// The camera button: chase, far (farther and higher), the driver's seat (looking along the bus),
// and round again; the boarding orbit swings round the bus even with the driver's seat chosen.
TEST_F(Camera, TheCameraButtonCyclesItsViews) {
    Object& rig = world.create("VehicleCamera");
    auto& cam = rig.add<VehicleCamera>();
    cam.playerCar = bus_object;
    frames(1);
    // Turned round in sign, so that a distance behind the bus reads as a positive number.
    auto behind = [&] { return -bus_object->inverse_transform_point(rig.position()).z; };
    EXPECT_NEAR(behind(), cam.distance, 0.05f);
    // The method is called by name through a string, which the compiler cannot check, so the call
    // is asserted.
    ASSERT_TRUE(cam.call("cycle_view"));
    frames(1);
    EXPECT_EQ(cam.view, VehicleCamera::View::far);
    // Checked after one frame, so the change of view jumps and does not glide.
    EXPECT_NEAR(behind(), cam.distance * cam.farScale, 0.05f);
    ASSERT_TRUE(cam.call("cycle_view"));
    frames(1);
    EXPECT_TRUE(cam.in_driver_seat());
    // driverSeat is a place in the bus's own space, so the rig is converted into that space before
    // comparing.
    EXPECT_LT(distance(bus_object->inverse_transform_point(rig.position()), cam.driverSeat), 0.01f);
    EXPECT_GT(dot(rig.forward(), bus_object->forward()), 0.99f);
    cam.orbitX = 220;  // what CameraON sets
    cam.orbitY = -15;
    cam.direction = -1;
    frames(1);
    // The boarding orbit takes over for as long as it is set, but the chosen view stays the
    // driver's seat. That is why one more cycle_view, after the orbit is set back below, leads to
    // chase.
    EXPECT_FALSE(cam.in_driver_seat());
    EXPECT_GT(bus_object->inverse_transform_point(rig.position()).z, 5) << "the boarding view, ahead of the bus";
    cam.orbitX = 180;
    cam.orbitY = 0;
    cam.direction = 1;
    ASSERT_TRUE(cam.call("cycle_view"));
    frames(1);
    EXPECT_EQ(cam.view, VehicleCamera::View::chase);
    EXPECT_NEAR(behind(), cam.distance, 0.05f);
}

TEST_F(Camera, FindsTheBusByItsTagWhenNotGivenOne) {
    Object& rig = world.create("VehicleCamera");
    auto& cam = rig.add<VehicleCamera>();
    // playerCar was left empty; the first frame has to fill it in.
    frames(1);
    EXPECT_EQ(cam.playerCar.get(), bus_object);
}

}  // namespace
}  // namespace cb::test
