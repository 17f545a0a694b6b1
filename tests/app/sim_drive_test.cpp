// drive-to through the simulator's own runner: a script drives the mission scene's first level
// from the pick-up to the result panel; a scene without stop markers ends the run with
// exit status 1 and an error line naming the missing marker.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/sim.h"
#include "support/harness.h"

namespace {

struct SimRun {
    int status = 0;
    std::string out;
};

SimRun run(const std::string& scene, const std::string& script) {
    cb::test::TempDir dir;
    const auto file = dir.path() / "drive.script";
    std::ofstream(file) << script;
    citybus::app::SimOptions o;
    o.data_dir = dir.path() / "data";
    o.scene = scene;
    o.script = file;
    std::ostringstream out;
    SimRun r;
    r.status = citybus::app::run_sim(o, out);
    r.out = out.str();
    return r;
}

TEST(SimDriveTo, DrivesTheFirstLevelFromPickUpToTheResultPanel) {
    // The drop-off marker is out only once every passenger is aboard, so the second drive-to
    // finds it only after the door opened at the pick-up.
    const SimRun r = run("Scene_01", "wait 1\ndrive-to pickup\nwait 20\ndrive-to dropoff\nwait 20\n");
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(r.out.find("\"level\":\"error\""), std::string::npos);
    bool advanced = false;  // the reward moved the player on to the next level
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        advanced |=
            line.find("\"key\":\"Level\"") != std::string::npos && line.find("\"value\":1}") != std::string::npos;
    EXPECT_TRUE(advanced);
    EXPECT_NE(r.out.rfind("\"CompletePanel\""), std::string::npos);
    EXPECT_GT(r.out.rfind("\"CompletePanel\""), r.out.rfind("{\"active\"")) << "the result panel is up at the end";
}

TEST(SimDriveTo, PullsIntoAFuelStationSlowlyEnoughForItsPopUp) {
    const SimRun r = run("Scene_01", "wait 1\ndrive-to fuel\nwait 3\n");
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_GT(r.out.rfind("\"FuelPopup\""), r.out.rfind("{\"active\"")) << "the station's pop-up is up at the end";
}

// The bus put down where a traffic car stands: the car is taken off the road, so no collision
// starts (no penalty, no shove) and the bus stays at rest where it was put.
TEST(SimPlaceBus, PlacingTheBusOnATrafficCarClearsTheCarInsteadOfColliding) {
    const SimRun r = run("Scene_01", "wait 4\nplace-bus TrafficCar\nwait 3\ninspect GamePlayController\ndump\n");
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.out.find("traffic car(s) taken off the bus's spot"), std::string::npos) << "a car stood there";
    EXPECT_NE(r.out.find("\"Palenty\":0,"), std::string::npos) << "no traffic penalty";
    const auto state = r.out.rfind("\"bus\":{");
    ASSERT_NE(state, std::string::npos);
    const auto speed = r.out.find("\"speed_kmh\":", state);
    ASSERT_NE(speed, std::string::npos);
    EXPECT_LT(std::stod(r.out.substr(speed + 12)), 1.0) << "not flung off";
}

TEST(SimDriveTo, AMissingTargetEndsTheRunWithStatusOneNamingIt) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case c : {Case{"wait 1\ndrive-to pickup\n",
                              "script line 2 (drive-to): no pick-up stop marker (tag \\\"FrontTrigger\\\")"},
                         Case{"drive-to fuel\n", "script line 1 (drive-to): no fuel station (tag \\\"FuelStation\\\")"},
                         Case{"drive-to home\n", "drive-to takes pickup, dropoff or fuel"}}) {
        const SimRun r = run("FreeRoam", c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out.substr(0, 3000);
    }
}

}  // namespace
