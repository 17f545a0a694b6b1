// The driver's aids, pressed through their own buttons: the turn indicators with their lamps on
// the bus and on the HUD, the reverse lamps, and the stored steering settings (sensitivity and
// the low-speed assist) from the settings panel to the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/core/host_input.h"
#include "scenes/bus_lamps.h"
#include "scenes/driving_extras.h"
#include "scenes/driving_settings.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using citybus::scenes::turn_signals;
using Side = turn_signals::Side;

// Gives each test its own harness and world with the scenes registered but none loaded, so a test
// has to load a scene or call sandbox_bus() before it uses bus(). The world reference points into
// the harness and must stay declared after it.
struct DriverAids : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    DriverAids() { citybus::scenes::register_all(w); }

    // Looks the bus up by tag on each call instead of keeping a pointer, because loading another
    // scene brings another bus. It throws since a gtest ASSERT cannot be used in a function that
    // returns a value.
    cb::Object& bus() {
        cb::Object* b = w.find_with_tag("Player");
        if (!b) throw std::runtime_error("no bus");
        return *b;
    }
    // The sandbox's bus at rest on the long road along the city's south edge, heading east.
    cb::VehicleController& sandbox_bus() {
        h.load("DemoCity");
        h.frames(1);
        // The bus is set down 0.1 m up, and the thirty frames, half a second, let it settle on its
        // wheels. Tests that write the bus's input themselves turn on external_input afterwards.
        bus().set_position({-95, 0.1f, -102.5f});
        bus().set_rotation(cb::Quat::euler(0, 90, 0));
        h.frames(30);
        return *bus().get<cb::VehicleController>();
    }
    // The bus's lamps of that name that are lit (shown).
    int lit(std::string_view name) {
        // Counts direct children of the bus only. Lamps of one name come in pairs, front and back
        // or left and right, so a lit set gives 2.
        int n = 0;
        for (cb::Object* o : bus().children())
            if (o->name() == name && o->active_in_hierarchy()) ++n;
        return n;
    }
    cb::Color face(std::string_view button) { return w.find(button)->get<cb::Image>()->color; }
    // Clicks through the UI and then runs one frame so that the effects can be read straight
    // after. A click that hits nothing is reported, but the test goes on.
    void press(std::string_view name) {
        EXPECT_TRUE(h.click(name)) << "nothing reacted to " << name;
        h.frames(1);
    }
};

TEST_F(DriverAids, AnIndicatorBlinksOnItsSideOfTheBusAndOnItsButtonUntilPressedAgain) {
    (void)sandbox_bus();
    // The expected button colours are read from the component itself, so a change of its palette
    // does not break the test.
    const citybus::scenes::indicator_buttons& hud =
        *w.find("IndicatorButtons")->get<citybus::scenes::indicator_buttons>();
    EXPECT_EQ(lit("IndicatorLeft") + lit("IndicatorRight"), 0);

    press("IndicatorRightBtn");
    EXPECT_EQ(lit("IndicatorRight"), 2) << "front and back";
    EXPECT_EQ(lit("IndicatorLeft"), 0);
    EXPECT_EQ(face("IndicatorRightBtn"), hud.lit);
    EXPECT_EQ(face("IndicatorLeftBtn"), hud.dark);
    const cb::AudioSource& tick = *bus().get<turn_signals>()->tick.get();
    EXPECT_EQ(tick.clip, "indicator_tick");
    EXPECT_TRUE(tick.playing()) << "the relay ticks";
    // Half a blink later dark, a whole one later lit again.
    h.seconds(0.45);
    EXPECT_EQ(lit("IndicatorRight"), 0);
    EXPECT_EQ(face("IndicatorRightBtn"), hud.dark);
    h.seconds(0.4);
    EXPECT_EQ(lit("IndicatorRight"), 2);

    // The other side takes over; the same side again puts it out.
    press("IndicatorLeftBtn");
    // Checked right after the press, so changing sides has to begin with the lamps lit instead of
    // carrying on in the other side's phase.
    EXPECT_EQ(lit("IndicatorLeft"), 2);
    EXPECT_EQ(lit("IndicatorRight"), 0);
    press("IndicatorLeftBtn");
    h.seconds(1);
    EXPECT_EQ(lit("IndicatorLeft") + lit("IndicatorRight"), 0);
    // Dark lamps alone could be the dark half of a blink, so the signal state and the silent relay
    // confirm that it is really off.
    EXPECT_EQ(bus().get<turn_signals>()->signalling(), Side::none);
    EXPECT_FALSE(tick.playing());
}

// Shows that the signal needs two things before it goes out: a large enough change of heading and
// wheels that are straight again. Straight wheels after about 30 degrees keep it on, and so do
// turned wheels after 80 degrees; only both together end it.
TEST_F(DriverAids, AnIndicatorGoesOutOnceTheTurnIsMadeAndNotBefore) {
    cb::VehicleController& vc = sandbox_bus();
    turn_signals& signals = *bus().get<turn_signals>();
    press("IndicatorLeftBtn");
    // A left turn at the next junction made at walking pace: full lock left, then the wheels
    // straight again.
    vc.external_input = true;
    vc.input = {};
    vc.input.throttle = 0.25f;
    // The bus starts at x = -95, so this is a straight run of 35 m along the road before the turn
    // begins.
    ASSERT_TRUE(h.run_until([&] { return bus().position().x > -60; }, 30));
    vc.input.steer = -1;
    const auto heading = [&] {
        const cb::Vec3 f = bus().forward();
        // Measured from +z toward +x, so east is 90 and a left turn lowers it. That is why the
        // turn so far is start minus heading: from 90 to 50 is 40 degrees. The remainder keeps the
        // difference right when the angle wraps.
        return std::atan2(f.x, f.z) * cb::kRadToDeg;
    };
    const float start = heading();
    ASSERT_TRUE(h.run_until([&] { return std::remainder(start - heading(), 360.0f) > 30; }, 20));
    vc.input.steer = 0;
    h.seconds(0.8);
    EXPECT_EQ(signals.signalling(), Side::left) << "a bend is not the turn";
    vc.input.steer = -1;
    ASSERT_TRUE(h.run_until([&] { return std::remainder(start - heading(), 360.0f) > 80; }, 20))
        << heading() << " " << vc.speed() << " " << bus().position().x << " " << bus().position().z;
    EXPECT_EQ(signals.signalling(), Side::left) << "still turning";
    vc.input.steer = 0;
    ASSERT_TRUE(h.run_until([&] { return signals.signalling() == Side::none; }, 3));
    EXPECT_EQ(lit("IndicatorLeft"), 0);
}

TEST_F(DriverAids, TheReverseLampsShineWhileTheBusIsInReverse) {
    cb::VehicleController& vc = sandbox_bus();
    vc.external_input = true;
    EXPECT_EQ(lit("ReverseLamp"), 0);
    vc.input = {};
    // The one pedal both brakes and reverses; it selects reverse here because the bus already
    // stands still.
    vc.input.brake = 1;  // at rest: reverse
    ASSERT_TRUE(h.run_until([&] { return vc.signed_speed() < -2; }, 5));
    EXPECT_EQ(lit("ReverseLamp"), 2);
    vc.input = {};
    vc.input.throttle = 1;
    // The throttle first brakes the reversing bus and only then selects a forward gear, so the
    // test waits for the gear. The extra frame after it gives the lamps time to follow.
    ASSERT_TRUE(h.run_until([&] { return vc.current_gear() > 0; }, 5));
    h.frames(1);
    EXPECT_EQ(lit("ReverseLamp"), 0);
}

// The lamps the bus's model shows (its body's lit_lamps): head lamps while the engine runs, brake
// lamps while a pedal slows it, reverse lamps in reverse, the indicator of the side as it blinks.
TEST_F(DriverAids, TheModelsLampsLightAsTheBusIsDriven) {
    cb::VehicleController& vc = sandbox_bus();
    const cb::MeshRenderer* body = nullptr;
    for (cb::Object* o : bus().children())
        if (auto* r = o->get<cb::MeshRenderer>(); r && r->mesh.rfind("bus_", 0) == 0 && o->name() == "Body") body = r;
    ASSERT_NE(body, nullptr);
    // Hides the fixture's lit(name) within this test: it reads the lamp bits of the body's mesh
    // instead of counting lamp objects.
    auto lit = [&](cb::Lamp lamp) { return (body->lit_lamps & cb::lamp_bit(lamp)) != 0; };
    EXPECT_TRUE(lit(cb::Lamp::head));
    EXPECT_FALSE(lit(cb::Lamp::brake) || lit(cb::Lamp::reverse));

    vc.external_input = true;
    vc.input = {};
    vc.input.throttle = 1;
    ASSERT_TRUE(h.run_until([&] { return vc.speed() > 10; }, 10));
    EXPECT_FALSE(lit(cb::Lamp::brake)) << "not while driving on";
    vc.input = {};
    vc.input.brake = 1;
    // Two frames, about 33 ms, are sure to contain a 20 ms physics step, which a single frame of
    // 17 ms may not.
    h.frames(2);
    EXPECT_TRUE(lit(cb::Lamp::brake)) << "braking";
    ASSERT_TRUE(h.run_until([&] { return vc.signed_speed() < -2; }, 10)) << "then reversing on the same pedal";
    EXPECT_TRUE(lit(cb::Lamp::reverse));
    EXPECT_FALSE(lit(cb::Lamp::brake)) << "the pedal drives it back";
    vc.input = {};
    vc.input.throttle = 1;
    // The wait has to be short: the bus is reversing at little more than 2 km/h, and once it stops
    // the same pedal drives it ahead and the brake lamps go out.
    h.frames(2);
    EXPECT_TRUE(lit(cb::Lamp::brake)) << "the throttle brakes a reversing bus";

    vc.input = {};
    // Keeps the bus in place during the blink checks. The foot brake would not do, as it would
    // reverse the bus once at rest.
    vc.input.handbrake = true;
    press("IndicatorRightBtn");
    EXPECT_TRUE(lit(cb::Lamp::indicator_right));
    EXPECT_FALSE(lit(cb::Lamp::indicator_left));
    h.seconds(0.45);
    EXPECT_FALSE(lit(cb::Lamp::indicator_right)) << "dark half the blink";
    bus().get<turn_signals>()->set_enabled(false);
    // No frame runs after the switch, so disabling has to clear the lamp bits in the call itself,
    // the head lamps included.
    EXPECT_EQ(body->lit_lamps, 0u) << "all out with the lamps' switch";
}

// Traffic cars show their head lamps, and their brake lamps while they stand or slow down.
TEST_F(DriverAids, TrafficCarsShowTheirBrakeLampsWhileTheyStandOrSlow) {
    (void)sandbox_bus();
    h.seconds(12);
    int standing = 0, cruising = 0;
    for (const cb::TrafficCar* car : w.find_components<cb::TrafficCar>()) {
        const auto* look = car->object().get<cb::MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_NE(look->lit_lamps & cb::lamp_bit(cb::Lamp::head), 0u);
        const bool brake = (look->lit_lamps & cb::lamp_bit(cb::Lamp::brake)) != 0;
        // Only standing cars are judged here. A moving car may have its brake lamps lit or dark,
        // depending on whether it is slowing.
        if (car->speed_kmh() < 0.5f) {
            ++standing;
            EXPECT_TRUE(brake) << "a standing car";
        }
    }
    // A car driving steadily has them dark: watched over half a second at its cruising speed.
    for (const cb::TrafficCar* car : w.find_components<cb::TrafficCar>())
        if (car->speed_kmh() > 20) {
            const float before = car->speed_kmh();
            h.seconds(0.5);
            // A car whose speed changed by half a km/h or more over the half second is not
            // counted, as it may rightly have shown its brake lamps.
            if (std::abs(car->speed_kmh() - before) < 0.5f) {
                ++cruising;
                EXPECT_EQ(car->object().get<cb::MeshRenderer>()->lit_lamps & cb::lamp_bit(cb::Lamp::brake), 0u);
            }
            // One car is enough, and the wait above has let all the others move on since the loop
            // began.
            break;
        }
    // Both checks above are conditional, so without this the test would pass when no car had been
    // judged.
    EXPECT_GT(standing + cruising, 0) << "some car to look at";
}

TEST_F(DriverAids, TheSettingsPanelStoresTheSteeringAndTheDrivingScenesUseIt) {
    h.load("MainMenu");
    h.seconds(2.1);
    press("SettingsBtn");
    const auto shown = [&](std::string_view name) { return w.find(name)->get<cb::Text>()->text; };
    EXPECT_EQ(shown("SteeringValue"), "100%");
    EXPECT_EQ(shown("SteerAssistBtn"), "ASSIST OFF");
    press("SteerSharperBtn");
    press("SteerSharperBtn");
    // Two presses went from 100 to 150, so a press is worth 25. Eight more would reach 350 but
    // have to stop at 200, and eight back from there would reach 0 but have to stop at 50.
    EXPECT_EQ(h.prefs().get_int("SteerSensitivity"), 150);
    EXPECT_EQ(shown("SteeringValue"), "150%");
    for (int i = 0; i < 8; ++i) press("SteerSharperBtn");
    EXPECT_EQ(h.prefs().get_int("SteerSensitivity"), 200) << "the most";
    for (int i = 0; i < 8; ++i) press("SteerSofterBtn");
    EXPECT_EQ(h.prefs().get_int("SteerSensitivity"), 50) << "the least";
    EXPECT_EQ(shown("SteeringValue"), "50%");
    press("SteerAssistBtn");
    EXPECT_EQ(h.prefs().get_int("SteerAssist"), 1);
    EXPECT_EQ(shown("SteerAssistBtn"), "ASSIST ON");

    // The stored 50 % and the assist have to reach each driving scene through the preferences,
    // since every load sets up its own controls and bus.
    for (const char* scene : {"Scene_01", "FreeRoam", "DemoCity"}) {
        SCOPED_TRACE(scene);
        h.load(scene);
        h.seconds(1);
        cb::MobileControls* controls = cb::MobileControls::instance.get();
        ASSERT_NE(controls, nullptr);
        EXPECT_FLOAT_EQ(controls->steerSensitivity, 0.5f);
        EXPECT_TRUE(bus().get<cb::VehicleController>()->steerAssist);
        // Half a turn of the on-screen wheel asks for a quarter of full lock.
        controls->set_control_mode(2);
        h.frames(1);
        auto* wheel = controls->panel(2)->get_in_children<cb::SteeringWheel>();
        ASSERT_NE(wheel, nullptr);
        wheel->angle = wheel->maxAngle * 0.5f;
        // Half of the wheel's travel times the stored sensitivity of 0.5 gives 0.25.
        EXPECT_NEAR(controls->read_controls().steer, 0.25f, 1e-4f);
        wheel->angle = 0;
    }
}

TEST_F(DriverAids, AStoredSensitivityOutOfRangeIsOneWarningAndTheUsualSteering) {
    h.prefs().set_int("SteerSensitivity", 999);
    h.load("DemoCity");
    h.seconds(0.5);
    // 999 lies outside the 50 to 200 that the panel can store. The value is dropped in favour of
    // the usual 100 %; limiting it to the maximum would give 2.0 here.
    EXPECT_FLOAT_EQ(cb::MobileControls::instance->steerSensitivity, 1.0f);
    int warnings = 0;
    for (const auto& line : h.log().lines())
        if (line.text.find("SteerSensitivity") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(DriverAids, TheAssistTurnsTheWheelsFurtherAtLowSpeedOnly) {
    cb::VehicleController& vc = sandbox_bus();
    vc.external_input = true;
    // Gets the bus up to the given speed, then steers by 0.4 for half a second and returns the
    // wheel angle. The one bus is used four times, so each run first brakes it to clear the speed
    // and steering of the run before.
    const auto steer_after = [&](bool assist, float kmh) {
        vc.steerAssist = assist;
        vc.input = {};
        vc.input.steer = 0;
        vc.input.brake = 1;
        EXPECT_TRUE(h.run_until([&] { return vc.speed() < 0.3f; }, 20));
        h.seconds(1);
        vc.input = {};
        vc.input.throttle = 1;
        EXPECT_TRUE(h.run_until([&] { return vc.speed() >= kmh; }, 20));
        // Coasting keeps the speed near the chosen one while the wheels turn; with the throttle
        // down, the slow case would leave walking pace.
        vc.input.throttle = 0;
        vc.input.steer = 0.4f;
        h.seconds(0.5);
        return vc.steer_angle();
    };
    const float plain_slow = steer_after(false, 5);
    const float assisted_slow = steer_after(true, 5);
    // Relative to the plain angle: if 10 degrees is the plain answer, the assist has to give more
    // than 13. The fast case below allows half a degree either way instead.
    EXPECT_GT(assisted_slow, plain_slow * 1.3f) << "at walking pace";
    const float plain_fast = steer_after(false, 40);
    const float assisted_fast = steer_after(true, 40);
    EXPECT_NEAR(assisted_fast, plain_fast, 0.5f) << "at town speed the assist is out of the way";
}

TEST_F(DriverAids, TheTiltGaugeShowsHowFarTheTiltSteers) {
    h.load("DemoCity");
    h.frames(2);
    cb::MobileControls& controls = *cb::MobileControls::instance.get();
    controls.set_control_mode(1);
    h.frames(1);
    ASSERT_TRUE(w.find("TiltGauge")) << "shown in the tilt mode";
    const auto marker_x = [&] { return w.find("TiltMarker")->get<cb::LayoutRect>()->anchored_position.x; };
    // The marker's travel from the middle to either end, taken from the gauge so that the test
    // does not depend on its layout.
    const float span = w.find("TiltMarker")->get<citybus::scenes::tilt_gauge>()->span;
    struct Case {
        float tilt;
        float shown;  // share of the way to either end
    };
    // The tilt steers 1.5 times over: a third of the way tilted is full lock.
    for (const Case c : {Case{0, 0}, Case{0.2f, 0.3f}, Case{-0.2f, -0.3f}, Case{0.9f, 1}, Case{-2, -1}}) {
        // The expected share is the tilt times 1.5, held within one: 0.2 gives 0.3, while 0.9
        // would give 1.35 and -2 would give -3, so these two stop at the ends.
        cb::HostInput(w).set_tilt({c.tilt, 0, 0});
        h.frames(2);
        EXPECT_NEAR(marker_x(), c.shown * span, 0.5f) << c.tilt;
        EXPECT_NEAR(controls.read_controls().steer, c.shown, 1e-3f) << "the gauge shows what steers";
    }
    controls.set_control_mode(2);
    h.frames(1);
    EXPECT_FALSE(w.find("TiltGauge")) << "only in the tilt mode";
}

}  // namespace
