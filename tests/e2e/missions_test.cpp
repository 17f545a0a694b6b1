// Four missions driven by the autopilot from the garage's select to the result panel: the three
// fixed levels, then a random one, each paid as the reward rule says for the clock it shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim_run.h"

namespace e2e {
namespace {

// "mm:ss" as whole seconds.
int clock_seconds(const std::string& shown) {
    return std::stoi(shown.substr(0, shown.find(':'))) * 60 + std::stoi(shown.substr(shown.find(':') + 1));
}

TEST(Missions, FourMissionsFromTheGaragePayByTheClockAndAdvanceTheLevel) {
    Sim sim;
    const SimResult r = sim.run_named("missions.script", {"--device", "android"});
    ASSERT_EQ(r.exit_code, 0) << r.dump();

    const auto results = r.of_type("state");
    ASSERT_EQ(results.size(), 5u) << "one dump a mission and the final state";
    const std::vector<int> levels_after{1, 2, 3, 3};
    int coins = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const json& s = results[i];
        SCOPED_TRACE("mission " + std::to_string(i + 1));
        ASSERT_EQ(s["scene"], "Scene_01");
        ASSERT_TRUE(has(s["active"], "CompletePanel")) << s.dump();
        const int seconds = clock_seconds(s["texts"]["Timetxt_WinPanel"]);
        ASSERT_GT(seconds, 0);
        // Level 0, 1 and 2 before the mission are the fixed levels; 3 is a random one.
        const int base = i < 3 ? 1100000 : 1750000;
        const int reward = base / seconds;
        const int penalty = std::stoi(s["texts"]["PalentyText"].get<std::string>().substr(1));
        const int paid = std::max(reward - penalty, 0);
        EXPECT_EQ(s["texts"]["coinstxt"], std::to_string(reward));
        EXPECT_EQ(s["texts"]["TotalCoins_winpanel"], std::to_string(paid));
        coins += paid;
        EXPECT_EQ(s["prefs"]["TotalCoins"], coins);
        EXPECT_EQ(s["prefs"]["Level"], levels_after[i]);
        EXPECT_EQ(s["texts"]["timerText"], s["texts"]["Timetxt_WinPanel"]) << "the clock stops at the win";
    }

    // Each "Next" or "Home" leads back to the menu and asks for an interstitial on its way; the
    // button is pressed in the same instant as the mission's dump, so the ask may share its time.
    const auto scenes = r.scenes();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Scene_01"), 4);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "MainMenu"), 5);
    EXPECT_EQ(r.final_state()["scene"], "MainMenu");
    for (std::size_t i = 0; i < 4; ++i) {
        const double from = results[i]["t"], to = i + 1 < results.size() ? results[i + 1]["t"].get<double>() : 1e9;
        const auto asked = r.where([&](const json& l) {
            return l["type"] == "ad" && l["kind"] == "interstitial" && l["action"] == "show" && l["t"] >= from &&
                   l["t"] < to;
        });
        EXPECT_FALSE(asked.empty()) << "no interstitial after mission " << i + 1;
    }
}

}  // namespace
}  // namespace e2e
