// Fuel: the vehicle's fuel step, the stations (pop-up, refuelling, its cost per frame, retiring)
// and the pop-up's OK and Cancel buttons.
#include <gtest/gtest.h>

#include "mission/FuelSystem.h"
#include "mission/VehicleFuel.h"
#include "mission_scene.h"
#include "support/testing/vehicle.h"

using namespace mission_test;
using cb::test::Harness;
using cb::test::HarnessOptions;

namespace {

bool active(cb::World& w, std::string_view name) { return object(w, name).active_self(); }
FuelSystem& station(cb::World& w, int i) { return *object(w, station_name(i)).get<FuelSystem>(); }
// The bus's collider sits on its body object, while the rigidbody is on Bus0 itself; trigger
// events need the former.
cb::Collider& bus_collider(cb::World& w) { return *object(w, "Bus0Body").get<cb::BoxCollider>(); }

TEST(FuelStep, BurnsWithEngineSpeedAndReportsTheFraction) {
    Harness h;
    register_mission_scene(h.world());
    start_mission(h);
    cb::VehicleController& v = vehicle(h.world(), 0);
    ASSERT_TRUE(v.fuel_step);
    v.fuelTank = 31;
    cb::test::vehicle_readings(v).engine_rpm = 2000;
    // The steps are called by hand with no frame in between, so the burn depends on the engine
    // speed set above alone: 0.0004 litres a step, 0.02 over the 50, which leaves 30.98 of 62
    // litres.
    for (int i = 0; i < 50; ++i) v.fuel_step(v);  // 50 steps of 0.02 s: one second
    EXPECT_NEAR(v.fuelTank, 31 - 0.02, 1e-4) << "2000 rpm at rate 0.1 burns 0.02 litres a second";
    EXPECT_FLOAT_EQ(v.FillAmountFeul, v.fuelTank / 62);
    EXPECT_FLOAT_EQ(mission().currentFuelValue, v.FillAmountFeul);
}

TEST(FuelStep, TheMissionBusBurnsFuelWhileItsEngineTurns) {
    Harness h;
    register_mission_scene(h.world(), {.fuel_tank = 45, .burn_fuel = true});
    start_mission(h);
    h.seconds(2);
    const cb::VehicleController& v = vehicle(h.world(), 0);
    EXPECT_LT(v.fuelTank, 45);
    // The engine speed is left to the simulation here, so the test only brackets the burn: more
    // than nothing, but less than 0.1 litres in two seconds. The tank, the mission's value and the
    // HUD bar must then agree.
    EXPECT_GT(v.fuelTank, 44.9f);
    EXPECT_FLOAT_EQ(mission().currentFuelValue, v.fuelTank / 62);
    EXPECT_FLOAT_EQ(object(h.world(), "hudFuelBar").get<cb::Image>()->fill_amount, v.fuelTank / 62);
}

TEST(FuelStep, ClampsToTheTank) {
    Harness h;
    register_mission_scene(h.world());
    start_mission(h);
    cb::VehicleController& v = vehicle(h.world(), 0);
    struct Case {
        float fuel;
        float rpm;
        float after;
    };
    // A step at 2000 rpm already burns 0.0004 litres, so 2600 rpm would take 0.0001 below zero and
    // the tank stops at 0. The other two start above the 62 litre capacity and are cut to it, with
    // the engine still or turning.
    for (const Case c : {Case{0.0001f, 2600, 0}, Case{70, 0, 62}, Case{62.5f, 700, 62}}) {
        v.fuelTank = c.fuel;
        cb::test::vehicle_readings(v).engine_rpm = c.rpm;
        vehicle_fuel_step(v);
        EXPECT_FLOAT_EQ(v.fuelTank, c.after) << c.fuel;
        EXPECT_FLOAT_EQ(mission().currentFuelValue, c.after / 62) << c.fuel;
    }
}

TEST(FuelStep, ATankWithoutCapacityReadsEmpty) {
    Harness h;
    register_mission_scene(h.world());
    start_mission(h);
    cb::VehicleController& v = vehicle(h.world(), 0);
    // Without a capacity the fraction would be a division by zero. Comparing with 0 also rules out
    // NaN and infinity, and the 5 litres are clamped away.
    v.fuelTankCapacity = 0;
    v.fuelTank = 5;
    vehicle_fuel_step(v);
    EXPECT_EQ(v.fuelTank, 0);
    EXPECT_EQ(v.FillAmountFeul, 0);
    EXPECT_EQ(mission().currentFuelValue, 0);
}

TEST(FuelStep, WithoutAMissionControllerOnlyTheTankChanges) {
    Harness h;
    h.world().register_scene("Roam", [](cb::World& w) {
        cb::Object& bus = w.create("Bus");
        auto& v = bus.add<cb::VehicleController>();
        // No mission scene is loaded, so the step is installed by hand. It must burn fuel without
        // reaching for the mission controller, whose instance is empty here.
        install_fuel_step(v);
        v.fuelTank = 10;
        cb::test::vehicle_readings(v).engine_rpm = 5000;
    });
    h.load("Roam");
    auto* v = h.world().find("Bus")->get<cb::VehicleController>();
    v->fuel_step(*v);
    EXPECT_LT(v->fuelTank, 10);
    EXPECT_TRUE(GamePlayController::instance.empty());
}

TEST(FuelStation, PopUpComesTwoSecondsAfterASlowBusEntersAndHoldsIt) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1});
    start_mission(h);
    cb::World& w = h.world();
    FuelSystem& s = station(w, 0);
    auto* body = object(w, "Bus0").get<cb::Rigidbody>();

    s.busSpeed = 31;
    // Waiting 3 s outlasts the 2 s delay, so a missing pop-up means that the entry was refused and
    // is not merely late. The limit is inclusive: 31 is refused, 30 accepted.
    w.send_trigger_enter(s.object(), bus_collider(w));
    h.seconds(3);
    EXPECT_FALSE(active(w, "FuelPopup0")) << "31 km/h is too fast";

    s.busSpeed = 30;
    w.send_trigger_enter(s.object(), bus_collider(w));
    h.seconds(1.9);
    EXPECT_FALSE(active(w, "FuelPopup0"));
    h.seconds(0.2);
    EXPECT_TRUE(active(w, "FuelPopup0"));
    EXPECT_TRUE(body->kinematic) << "the bus is held still";
}

TEST(FuelStation, OnlyTheBusColliderCounts) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1});
    start_mission(h);
    cb::World& w = h.world();
    cb::Object& car = w.create("Car");
    car.set_tag("TrafficCar");
    auto& box = car.add<cb::BoxCollider>();
    // Speed 0 and a wait beyond the 2 s delay leave the foreign collider as the one reason for the
    // pop-up to stay away.
    station(w, 0).busSpeed = 0;
    w.send_trigger_enter(object(w, station_name(0)), box);
    h.seconds(2.5);
    EXPECT_FALSE(active(w, "FuelPopup0"));
}

TEST(FuelStation, ItsOwnSwitchOffDoesNotTurnTheTriggerBackOn) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .ground = true});
    h.prefs().set_int("Level", 0);
    start_mission(h);  // the bus stands inside station 0
    cb::World& w = h.world();
    FuelSystem& s = station(w, 0);
    auto* trigger = s.object().get<cb::BoxCollider>();

    // Called directly to skip the 2 s delay; it holds the bus and switches the trigger off while
    // the bus is still inside.
    s.Fuel_Popup();
    ASSERT_FALSE(trigger->enabled());
    // The exit that the switch-off itself reports must not turn the trigger back on under the
    // held bus; that would schedule the pop-up again and again.
    w.send_trigger_exit(s.object(), bus_collider(w));
    h.frames(1);
    EXPECT_FALSE(trigger->enabled());
    // Longer than the pop-up delay, so a trigger that comes back on later would be noticed as
    // well.
    h.seconds(2.5);
    EXPECT_FALSE(trigger->enabled());
}

TEST(FuelStation, AfterCancelTheStationDoesNotHoldTheBusAgain) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .ground = true});
    h.prefs().set_int("Level", 0);
    start_mission(h);
    cb::World& w = h.world();
    auto* body = object(w, "Bus0").get<cb::Rigidbody>();
    h.seconds(2.5);  // the bus starts inside the station: the pop-up comes 2 s later
    ASSERT_TRUE(active(w, "FuelPopup0"));
    ASSERT_TRUE(body->kinematic);

    mission().Fuel_Cancel();
    // More than twice the pop-up delay: had the trigger been armed again under the standing bus,
    // the bus would be held by now.
    h.seconds(5);
    EXPECT_FALSE(body->kinematic) << "the trigger's own switch-off is no reason to hold the bus again";
    EXPECT_FALSE(station(w, 0).object().get<cb::BoxCollider>()->enabled());
    EXPECT_TRUE(active(w, "FuelPopup0"));
}

TEST(FuelStation, AfterCancelABusThatLeftAndCameBackIsOfferedFuelAgain) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .ground = true});
    h.prefs().set_int("Level", 0);
    start_mission(h);
    cb::World& w = h.world();
    cb::Object& bus = object(w, "Bus0");
    auto* body = bus.get<cb::Rigidbody>();
    auto* trigger = station(w, 0).object().get<cb::BoxCollider>();
    const cb::Vec3 pump = bus.position();
    h.seconds(2.5);
    ASSERT_TRUE(body->kinematic);
    // Fuel_Cancel leaves the pop-up open, so it is closed here; otherwise the later check could
    // not tell a new offer from the old one.
    object(w, "FuelPopup0").set_active(false);  // as the scene's Cancel wiring closes it
    mission().Fuel_Cancel();

    h.seconds(5);
    EXPECT_FALSE(body->kinematic) << "standing at the pump after Cancel, the bus is not asked again";
    EXPECT_FALSE(trigger->enabled());

    bus.set_position(pump + cb::Vec3{0, 0, 40});  // clear of the station
    h.frames(2);
    EXPECT_TRUE(trigger->enabled()) << "the station is armed again once the bus has left it";
    EXPECT_FALSE(active(w, "FuelPopup0"));

    bus.set_position(pump);
    // Clears any speed picked up on the way, so the bus counts as slow enough to be offered fuel
    // and stays at the pump.
    body->set_velocity({});
    h.seconds(2.5);
    EXPECT_TRUE(active(w, "FuelPopup0")) << "back at the pump, the bus is offered fuel again";
    EXPECT_TRUE(body->kinematic);
    EXPECT_FALSE(trigger->enabled());
}

TEST(FuelStation, CancelReleasesTheBusAndKeepsThePopUp) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1});
    start_mission(h);
    cb::World& w = h.world();
    station(w, 0).Fuel_Popup();
    // The purchase and the disabled vehicle below, together with the hold from the pop-up, give
    // Cancel three things to undo: the refuelling flag, the switched-off vehicle and the kinematic
    // body.
    mission().Buy_Fuel();
    vehicle(w, 0).set_enabled(false);
    mission().Fuel_Cancel();
    EXPECT_FALSE(mission().isFuelTrigger);
    EXPECT_TRUE(vehicle(w, 0).enabled());
    EXPECT_FALSE(object(w, "Bus0").get<cb::Rigidbody>()->kinematic);
    EXPECT_TRUE(active(w, "FuelPopup0"));
    EXPECT_TRUE(active(w, station_name(0)));
}

TEST(FuelStation, AFullTankRetiresEveryActiveStation) {
    Harness h;
    // 62 litres is the full tank, so one frame is enough to retire both stations without any
    // pop-up or purchase.
    register_mission_scene(h.world(), {.stations = 2, .fuel_tank = 62});
    start_mission(h);
    h.frames(1);
    EXPECT_FALSE(active(h.world(), station_name(0)));
    EXPECT_FALSE(active(h.world(), station_name(1)));
}

struct CostCase {
    int frame_rate;
    int coins_per_frame;
};

class RefuelCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(RefuelCost, IsRoundedPerFrame) {
    const CostCase c = GetParam();
    Harness h(HarnessOptions{.frame_rate = c.frame_rate});
    register_mission_scene(h.world(), {.stations = 1, .fuel_tank = 40});
    h.prefs().set_int("TotalCoins", 10000);
    start_mission(h);
    mission().Buy_Fuel();
    const int frames = c.frame_rate;  // one second
    h.frames(frames);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 10000 - c.coins_per_frame * frames);
    // The fuel is not rounded, so the tank gains the same amount at each of the frame rates
    // although the price differs.
    EXPECT_NEAR(vehicle(h.world(), 0).fuelTank, 42, 1e-3) << "2 litres a second";
    EXPECT_TRUE(mission().isFuelTrigger);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, RefuelCost,
                         ::testing::Values(CostCase{60, 3}, CostCase{30, 7}, CostCase{50, 4}, CostCase{80, 2}));

TEST(Refuel, FromFiftyToFullTakesSixSecondsAndRetiresTheStation) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .fuel_tank = 50});
    h.prefs().set_int("TotalCoins", 5000);
    start_mission(h);
    cb::World& w = h.world();
    station(w, 0).Fuel_Popup();
    mission().Buy_Fuel();
    // 12 litres are missing, which takes 6 s at 2 litres a second; the checks at 5.9 and 6.1 s
    // enclose that moment. Completion must also undo what the pop-up did: close it and release the
    // bus.
    h.seconds(5.9);
    EXPECT_TRUE(active(w, station_name(0)));
    h.seconds(0.2);
    EXPECT_FALSE(active(w, station_name(0)));
    EXPECT_FALSE(mission().isFuelTrigger);
    EXPECT_FALSE(active(w, "FuelPopup0"));
    EXPECT_FALSE(object(w, "Bus0").get<cb::Rigidbody>()->kinematic);
    EXPECT_TRUE(vehicle(w, 0).enabled());
    const int spent = 5000 - h.prefs().get_int("TotalCoins");
    // One frame of slack either way, since the summed fuel may reach 62 a frame early or late.
    EXPECT_GE(spent, 3 * 359);  // about 1080: 3 coins in each of the 360 frames
    EXPECT_LE(spent, 3 * 361);
}

TEST(Refuel, RunsOnUntilTheBalanceIsBelowZero) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .fuel_tank = 10});
    h.prefs().set_int("TotalCoins", 100);
    start_mission(h);
    cb::World& w = h.world();
    mission().Buy_Fuel();
    // After 33 frames 1 coin is left, which is not below zero, so frame 34 charges once more. The
    // shortage is noticed in the following frame, which shows the message and retires the station
    // before anything else is charged.
    h.frames(34);  // 100 - 34 * 3 = -2
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), -2);
    EXPECT_TRUE(active(w, station_name(0)));
    h.frames(1);
    EXPECT_TRUE(active(w, "InsuffisientPopup0"));
    EXPECT_FALSE(active(w, station_name(0)));
    EXPECT_FALSE(mission().isFuelTrigger);
    h.frames(5);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), -2) << "the balance stays slightly below zero";
}

TEST(Refuel, TwoActiveStationsBothFillAndBothCharge) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 2, .fuel_tank = 20});
    h.prefs().set_int("TotalCoins", 10000);
    start_mission(h);
    mission().Buy_Fuel();
    // One purchase serves both stations: in this second each adds 2 litres and takes 3 coins a
    // frame, so the tank gains 4 litres for 360 coins.
    h.frames(60);
    EXPECT_NEAR(vehicle(h.world(), 0).fuelTank, 24, 1e-3);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 10000 - 2 * 3 * 60);
}

TEST(Refuel, APauseAddsNothingAndCostsNothing) {
    Harness h;
    register_mission_scene(h.world(), {.stations = 1, .fuel_tank = 20});
    h.prefs().set_int("TotalCoins", 1000);
    start_mission(h);
    mission().Buy_Fuel();
    ASSERT_TRUE(h.click("Paus"));
    // Frames go on during a pause, but no game time passes in them, so both the fuel and the coins
    // per frame come to zero.
    h.frames(30);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 1000);
    EXPECT_FLOAT_EQ(vehicle(h.world(), 0).fuelTank, 20);
}

TEST(Refuel, TheOkButtonStaysOffAfterOnePurchase) {
    Harness h;
    // Just 0.1 litres are missing, about 0.05 s of refuelling, so the purchase is long over after
    // the second below. Its end clears the refuelling flag but does not make the button clickable
    // again.
    register_mission_scene(h.world(), {.stations = 2, .fuel_tank = 61.9f});
    h.prefs().set_int("TotalCoins", 1000);
    start_mission(h);
    auto* ok = object(h.world(), "FuelOkButton").get<cb::Button>();
    mission().Buy_Fuel();
    h.seconds(1);
    EXPECT_FALSE(mission().isFuelTrigger);
    EXPECT_FALSE(ok->interactable);
}

}  // namespace
