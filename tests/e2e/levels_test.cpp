// The level series and the sandbox through the simulator, from the menu's buttons: a level of
// each series played by the autopilot, scored with stars by its time and penalty, raising the
// star total and the series' unlock key; and a free drive of the sandbox back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "sim_run.h"

namespace e2e {
namespace {

// "mm:ss" as whole seconds.
int clock_seconds(const std::string& shown) {
    return std::stoi(shown.substr(0, shown.find(':'))) * 60 + std::stoi(shown.substr(shown.find(':') + 1));
}

std::string level_script(int series, int level_button) {
    return "wait 2.5\nclick LevelsBtn\nwait 0.5\nclick LevelSeries" + std::to_string(series) + "\nwait 0.5\nclick " +
           std::to_string(level_button) +
           "\nwait 2\ndrive-to pickup\nwait 20\ndrive-to dropoff\nwait 20\ndump\nclick Next\nwait 3\n";
}

TEST(Levels, ALevelOfEachSeriesIsPlayedScoredAndOpensTheNext) {
    for (int series = 0; series < 6; ++series) {
        SCOPED_TRACE("series " + std::to_string(series + 1));
        Sim sim;
        // Enough stars to open the series (its requirement is ten a series), none won yet.
        const int stars_before = 10 * series;
        ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalStars", std::to_string(stars_before)}).exit_code, 0);
        const SimResult r = sim.run(level_script(series, 1));
        ASSERT_EQ(r.exit_code, 0) << r.dump();
        const auto scenes = r.scenes();
        ASSERT_GE(scenes.size(), 4u);
        EXPECT_EQ(scenes[2], "ZADorav");
        EXPECT_EQ(scenes[3], "MainMenu") << "the result's Next leads back to the menu";

        const json result = r.of_type("state").front();
        ASSERT_EQ(result["scene"], "ZADorav");
        ASSERT_TRUE(has(result["active"], "CompletePanel")) << result.dump();
        // The stars as the rule gives them for the shown time, penalty and target.
        const json& texts = result["texts"];
        const int seconds = clock_seconds(texts["Timetxt_WinPanel"]);
        const int penalty = std::stoi(texts["PalentyText"].get<std::string>().substr(1));
        const std::string target = texts["LevelTarget"];
        EXPECT_EQ(target.substr(0, target.find("   ")), "SERIES " + std::to_string(series + 1) + " LEVEL 1");
        const int target_seconds = clock_seconds(target.substr(target.rfind(' ') + 1));
        const int stars = seconds <= target_seconds && penalty == 0 ? 3 : 2 * seconds <= 3 * target_seconds ? 2 : 1;
        EXPECT_EQ(texts["LevelStarsText"], std::string(static_cast<std::size_t>(stars), '*') +
                                               std::string(static_cast<std::size_t>(3 - stars), '-') + "   " +
                                               std::to_string(stars) + (stars == 1 ? " STAR" : " STARS"));

        const json menu = r.final_state();
        const json& prefs = menu["prefs"];
        EXPECT_EQ(prefs["TotalStars"], stars_before + stars);
        EXPECT_EQ(prefs["LevelStars" + std::to_string(series) + "_0"], stars);
        EXPECT_EQ(prefs["UnlockLevel" + std::to_string(series)], 1) << "level 2 opens";
        EXPECT_EQ(prefs["SeriesNumber"], series);
        EXPECT_EQ(prefs["LevelNo"], 0);
        // Back in the menu on the level selection.
        EXPECT_TRUE(has(menu["active"], "LevelSelection_Panel")) << menu.dump();
    }
}

TEST(Levels, TheSandboxIsAFreeDriveWithoutAClockThatLeadsHome) {
    Sim sim;
    const SimResult r =
        sim.run("wait 2.5\nclick DemoCityBtn\nwait 1\nhold up 5\ndump\nclick Paus\nwait 1\nclick Home\nwait 1\n");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const auto scenes = r.scenes();
    ASSERT_GE(scenes.size(), 4u);
    EXPECT_EQ(scenes[2], "DemoCity");
    EXPECT_EQ(scenes[3], "MainMenu");
    const json driving = r.of_type("state").front();
    EXPECT_EQ(driving["scene"], "DemoCity");
    EXPECT_TRUE(has(driving["active"], "SandboxTitle"));
    EXPECT_FALSE(driving["texts"].contains("timerText")) << "no clock";
    EXPECT_EQ(r.final_state()["time_scale"], 1.0) << "home unpauses";
}

}  // namespace
}  // namespace e2e
