// What the simulator shows of a run without the screen: the player's bus in every state line and
// any object's components by field through `inspect`.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_run.h"

namespace e2e {
namespace {

// Each test feeds a short script to the simulator through its own Sim and checks the JSON lines
// that come back. A dump, like the end of a run, yields a "state" line and an inspect yields an
// "object" line, both in script order. The tests therefore pick results by position, so adding or
// moving a script command shifts the indexes below it. Mission tests pass kMission to start
// straight in Scene_01, while the menu test names its own scene.
const std::vector<std::string> kMission{"--scene", "Scene_01"};

// Uses elements 0 and 2 and leaves out element 1, so a change in height alone counts as no
// distance: from (0, 5, 0) to (3, 1, 4) it gives 5.
double ground_distance(const json& a, const json& b) {
    return std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
}

TEST(Readings, StateLinesCarryTheBusFromTheStartThroughBoarding) {
    Sim sim;
    const SimResult r = sim.run(
        "frames 2\ndump\n"
        "hold up 3\ndump\n"
        "place-bus pickup\nwait 1.8\ndump\n"
        "wait 25\ndump\n",
        kMission);
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const auto states = r.of_type("state");
    // Four dumps plus the state line that closes the run; indexes 0 to 3 below are the dumps.
    ASSERT_EQ(states.size(), 5u);
    // Must stop the test before the lookups below: the lines are const, and a const json's
    // operator[] may not be given a missing key.
    for (const json& s : states) ASSERT_TRUE(s.contains("bus")) << s.dump();

    const json start = states[0]["bus"];
    EXPECT_EQ(start["name"], "Bus0") << "the stored bus 0 is driven";
    EXPECT_GT(start["fuel_capacity"].get<double>(), 0);
    EXPECT_GT(start["fuel"].get<double>(), 0);
    EXPECT_LT(start["fuel"].get<double>(), start["fuel_capacity"].get<double>()) << "a mission starts short of full";
    EXPECT_LT(start["speed_kmh"].get<double>(), 0.5);
    EXPECT_EQ(start["door_open"], false);
    EXPECT_EQ(start["aboard"], 0);
    EXPECT_EQ(start["controls"], true);
    EXPECT_EQ(start["nitro"], false);
    // The range is half open: 0 is a valid heading, 360 is not.
    EXPECT_GE(start["heading"].get<double>(), 0);
    EXPECT_LT(start["heading"].get<double>(), 360);

    const json rolling = states[1]["bus"];
    EXPECT_GT(rolling["speed_kmh"].get<double>(), 5) << "three seconds of throttle";
    EXPECT_GE(rolling["gear"].get<int>(), 1);
    EXPECT_GT(rolling["rpm"].get<double>(), 700);
    EXPECT_GT(ground_distance(rolling["position"], start["position"]), 3);
    EXPECT_LT(rolling["fuel"].get<double>(), start["fuel"].get<double>()) << "the mission's bus burns fuel";

    // Depends on the script's 1.8-second wait: long enough for the door to open, short enough to
    // dump before it shuts again. The dump 25 seconds later finds it closed.
    const json boarding = states[2]["bus"];
    EXPECT_EQ(boarding["door_open"], true) << "the door opened on the marker after 101 frames";
    EXPECT_EQ(boarding["controls"], false) << "nothing drives while the door is open";
    EXPECT_LT(boarding["speed_kmh"].get<double>(), 1);

    const json boarded = states[3]["bus"];
    EXPECT_EQ(boarded["door_open"], false);
    EXPECT_EQ(boarded["controls"], true);
    EXPECT_GE(boarded["aboard"].get<int>(), 2);
    EXPECT_LE(boarded["aboard"].get<int>(), 4);
}

TEST(Readings, InspectShowsAnObjectWithItsComponentsFields) {
    Sim sim;
    const SimResult r = sim.run("wait 2\ninspect GamePlayController\ninspect FuelStation0\ninspect Bus3\n", kMission);
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const auto objects = r.of_type("object");
    ASSERT_EQ(objects.size(), 3u) << r.dump();

    const json& mission = objects[0];
    EXPECT_EQ(mission["name"], "GamePlayController");
    EXPECT_EQ(mission["active"], true);
    const json controller = mission["components"]["GamePlayController"];
    EXPECT_GE(controller["stuntmode_timer"].get<double>(), 1) << "the clock counts whole seconds";
    EXPECT_EQ(controller["Palenty"], 0);
    EXPECT_EQ(controller["isFuelTrigger"], false);
    EXPECT_TRUE(controller["Random_PickValue"].is_number_integer());
    EXPECT_NE(controller["Random_PickValue"], controller["Random_DropValue"]);
    EXPECT_EQ(controller["Buses"][0], "Bus0");

    const json& station = objects[1];
    EXPECT_EQ(station["position"].size(), 3u);
    EXPECT_EQ(station["rotation"].size(), 3u);
    EXPECT_EQ(station["components"]["BoxCollider"]["trigger"], true);
    EXPECT_EQ(station["components"]["BoxCollider"]["enabled"], true) << "the station's trigger is armed";
    EXPECT_TRUE(station["components"]["FuelSystem"].contains("busSpeed"));

    // An inactive object is still found by name and still lists its components.
    EXPECT_EQ(objects[2]["active"], false) << "a bus the garage did not pick stands inactive";
    EXPECT_TRUE(objects[2]["components"].contains("VehicleController"));
}

TEST(Readings, InspectingWhatIsNotThereFailsTheRun) {
    Sim sim;
    const SimResult r = sim.run("frames 1\ninspect NoSuchObject\nwait 1\n", kMission);
    EXPECT_EQ(r.exit_code, 1);
    // The backslashes are part of the searched text: dump() serialises the JSON lines again, and a
    // quote inside a JSON string comes out escaped.
    EXPECT_NE(r.dump().find("no object named \\\"NoSuchObject\\\""), std::string::npos) << r.dump();
    // A malformed command exits with 2, unlike the well-formed one above, which fails with 1 when
    // its object is not found.
    EXPECT_EQ(sim.run("inspect\n", kMission).exit_code, 2) << "inspect names one object";
}

TEST(Readings, AMenuStateLineHasNoBus) {
    Sim sim;
    const SimResult r = sim.run("wait 1\n", {"--scene", "MainMenu"});
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_FALSE(r.final_state().contains("bus"));
}

TEST(Readings, TheIndicatorButtonsPressedByTheScriptBlinkTheDrivenBussIndicators) {
    Sim sim;
    const SimResult r = sim.run(
        "frames 2\ninspect Bus0\n"
        "click IndicatorLeftBtn\nframes 1\ninspect Bus0\n"
        "click IndicatorRightBtn\nframes 1\ninspect Bus0\n"
        "click IndicatorRightBtn\nframes 1\ninspect Bus0\n",
        kMission);
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const auto objects = r.of_type("object");
    ASSERT_EQ(objects.size(), 4u);
    // One row per inspect, in order: nothing at first, left after its click, right taking over
    // directly without left being switched off, then none because a second click on the same side
    // cancels it.
    const std::vector<std::pair<std::string, bool>> expected{
        {"none", false}, {"left", true}, {"right", true}, {"none", false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& signals = objects[i]["components"]["turn_signals"];
        EXPECT_EQ(signals["signalling"], expected[i].first) << i;
        EXPECT_EQ(signals["lit"], expected[i].second) << i;
    }
}

}  // namespace
}  // namespace e2e
