// Game controllers in the mission, through SDL's own virtual controller: SDL's game controller
// API maps it, sends its device, button and axis events, and the window's controller code turns
// them into the same input the keyboard and the on-screen controls give.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/pad_bindings.h"
#include "platform/input.h"
#include "platform/vehicle.h"
#include "runtime/render/gamepads.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

// One virtual controller with every button and axis of the game controller layout.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) throw std::runtime_error(std::string("no virtual controller: ") + SDL_GetError());
        joystick_ = SDL_JoystickOpen(index);
        if (!joystick_)
            throw std::runtime_error(std::string("the virtual controller does not open: ") + SDL_GetError());
        id_ = SDL_JoystickInstanceID(joystick_);
        // A trigger's travel is the axis's whole range: its lowest reading is a trigger let go.
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Devices are detached by index, which moves when another one goes: found by instance.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

struct PadInMission : ::testing::Test {
    cb::test::Harness h{cb::test::HarnessOptions{.platform = cb::DevicePlatform::desktop}};
    cb::World& w = h.world();
    const cb::render::Canvas canvas{cb::Vec2{1280, 720}};
    std::unique_ptr<cb::render::Gamepads> pads;

    void SetUp() override {
        // No window has the focus here; SDL would otherwise hold the controllers' events back.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        pads = std::make_unique<cb::render::Gamepads>(citybus::app::game_pad_bindings(), h.log());
        citybus::scenes::register_all(w);
        h.prefs().set_int("Level", 0);
        h.prefs().set_int("WeaponNo", 0);
        h.load("Scene_01");
        h.frames(2);
        ASSERT_NE(bus(), nullptr);
        ASSERT_TRUE(cb::MobileControls::instance->driving_controls_shown());
    }
    void TearDown() override { pads.reset(); }

    // Delivers what SDL has for the controllers, then runs a frame so that the input is sampled.
    void pump() {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) pads->handle(w, canvas, event);
        h.frames(1);
    }
    cb::VehicleController* bus() { return w.find_component<cb::VehicleController>(); }
    bool active(const std::string& name) {
        for (cb::Object* o : w.objects())
            if (o->name() == name && o->active_in_hierarchy()) return true;
        return false;
    }
};

TEST_F(PadInMission, ThePadPlugsInDrivesPausesAndLetsGoOfEverythingWhenUnplugged) {
    auto pad = std::make_unique<VirtualPad>();
    pump();
    EXPECT_EQ(pads->connected(), 1);
    EXPECT_TRUE(h.log().contains("game controller connected: virtual pad"));

    // The triggers are the pedals and the stick steers, past its dead zone.
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    pump();
    h.frames(1);
    const cb::DriveInput driven = bus()->input;
    EXPECT_FLOAT_EQ(driven.throttle, 1);
    const float sensitivity = cb::MobileControls::instance->steerSensitivity;
    EXPECT_NEAR(
        driven.steer,
        -(0.5f - cb::render::Gamepads::kStickDeadZone) / (1 - cb::render::Gamepads::kStickDeadZone) * sensitivity,
        0.01f);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // within the dead zone: straight on
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pump();
    h.frames(1);
    EXPECT_FLOAT_EQ(bus()->input.steer, 0);
    EXPECT_FLOAT_EQ(bus()->input.throttle, 0);
    EXPECT_FLOAT_EQ(bus()->input.brake, 1);

    // The d-pad is the arrow keys, X the handbrake, B the back key.
    pad->button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pad->button(SDL_CONTROLLER_BUTTON_X, true);
    pad->button(SDL_CONTROLLER_BUTTON_B, true);
    pump();
    EXPECT_TRUE(w.input().key_held(cb::Key::right));
    EXPECT_TRUE(w.input().key_held(cb::Key::space));
    EXPECT_TRUE(w.input().key_down(cb::Key::escape));
    h.frames(1);
    EXPECT_FLOAT_EQ(bus()->input.steer, 1);
    EXPECT_TRUE(bus()->input.handbrake);
    pad->button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pad->button(SDL_CONTROLLER_BUTTON_X, false);
    pad->button(SDL_CONTROLLER_BUTTON_B, false);
    pump();
    EXPECT_FALSE(w.input().key_held(cb::Key::right));
    EXPECT_FALSE(w.input().key_held(cb::Key::escape));

    // A holds the on-screen nitro as a finger would: the boost lasts while it is held.
    const float torque = bus()->maxEngineTorque;
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_GT(bus()->maxEngineTorque, torque);
    pad->button(SDL_CONTROLLER_BUTTON_A, false);
    pump();
    EXPECT_FLOAT_EQ(bus()->maxEngineTorque, torque);

    // Start presses the pause button, and in the pause the resume button.
    for (const bool paused : {true, false}) {
        pad->button(SDL_CONTROLLER_BUTTON_START, true);
        pump();
        pad->button(SDL_CONTROLLER_BUTTON_START, false);
        pump();
        EXPECT_EQ(w.time_scale() == 0, paused);
        EXPECT_EQ(active("Resume"), paused);
    }

    // Pulled out with the nitro, a trigger and the d-pad held: nothing stays held.
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    pad->button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    EXPECT_GT(bus()->maxEngineTorque, torque);
    pad->unplug();
    pump();
    h.frames(1);
    EXPECT_EQ(pads->connected(), 0);
    EXPECT_TRUE(h.log().contains("game controller disconnected: virtual pad"));
    EXPECT_FLOAT_EQ(bus()->maxEngineTorque, torque);
    EXPECT_FALSE(w.input().key_held(cb::Key::up));
    EXPECT_EQ(w.input().pad_axes(), cb::PadAxes{});
    EXPECT_FLOAT_EQ(bus()->input.throttle, 0);
}

TEST_F(PadInMission, TwoPadsDriveTogetherAndAKeyStaysDownWhileEitherHoldsIt) {
    VirtualPad first;
    VirtualPad second;
    pump();
    ASSERT_EQ(pads->connected(), 2);
    first.axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    second.axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    second.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pump();
    EXPECT_FLOAT_EQ(w.input().pad_axes().steer, -1) << "the farthest pushed stick";
    EXPECT_FLOAT_EQ(w.input().pad_axes().brake, 1);

    first.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    second.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pump();
    first.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pump();
    EXPECT_TRUE(w.input().key_held(cb::Key::left));
    second.unplug();
    pump();
    EXPECT_FALSE(w.input().key_held(cb::Key::left));
    EXPECT_NEAR(w.input().pad_axes().steer,
                (0.5f - cb::render::Gamepads::kStickDeadZone) / (1 - cb::render::Gamepads::kStickDeadZone), 0.01f);
    EXPECT_FLOAT_EQ(w.input().pad_axes().brake, 0);
}

// A control covered where it is drawn is not pressed by the pad either.
TEST_F(PadInMission, APadCannotPressAControlUnderThePausePanel) {
    VirtualPad pad;
    pump();
    ASSERT_TRUE(h.click("Paus"));
    h.frames(1);
    const float torque = bus()->maxEngineTorque;
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_FLOAT_EQ(bus()->maxEngineTorque, torque);
    EXPECT_EQ(pads->pressed(), nullptr);
}

}  // namespace
