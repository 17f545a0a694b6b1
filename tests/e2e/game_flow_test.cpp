// The game played through the simulator from its first scene, as a player would: the menu's
// first start and exit, the garage's video, the mission's pauses and their interstitials, the
// ways a mission fails, a refuel and the free-roam countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "sim_run.h"

namespace e2e {
namespace {

const std::vector<std::string> kAndroid{"--device", "android"};

// The values written to one key, in order.
std::vector<json> writes(const SimResult& r, const std::string& key) {
    std::vector<json> out;
    for (const json& l : r.of_type("prefs"))
        if (l["key"] == key) out.push_back(l["value"]);
    return out;
}

std::vector<std::string> shown_interstitials(const SimResult& r) {
    std::vector<std::string> out;
    for (const json& l : r.of_type("ad"))
        if (l["kind"] == "interstitial" && l["action"] == "show" && l.value("shown", false))
            out.push_back(l["network"]);
    return out;
}

TEST(GameFlow, AFreshInstallOpensTheMenuWithItsFirstRunKeys) {
    Sim sim;
    const SimResult r = sim.run_named("first_start.script");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_EQ(r.scenes(), (std::vector<std::string>{"Splash", "MainMenu"}));
    const json prefs = r.final_state()["prefs"];
    EXPECT_EQ(prefs["CarControl"], 2);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(prefs["StarSprite" + std::to_string(i)], 0) << i;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(prefs.contains("UnlockLevel" + std::to_string(i))) << i;
    EXPECT_FALSE(prefs.contains("MenuSound")) << "the music plays on a first start";
    EXPECT_TRUE(has(r.final_state()["active"], "MainMenu_Panel"));
    // Every write is reported once it is durable: the last report of each key is what the store
    // holds at the end.
    std::map<std::string, json> last;
    for (const json& w : r.of_type("prefs")) last[w["key"]] = w["value"];
    EXPECT_EQ(last.size(), prefs.size());
    for (const auto& [key, value] : last) EXPECT_EQ(prefs[key], value) << key;
}

TEST(GameFlow, TheBackKeyTwiceWithinThreeSecondsQuits) {
    Sim sim;
    const SimResult r = sim.run_named("back_key.script");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const auto quits = r.of_type("quit");
    ASSERT_EQ(quits.size(), 1u) << r.dump();
    // Presses at 2.5 s and 5.6 s only arm the exit; the one at 8.5 s quits, and the script's
    // last wait never runs.
    const double dump_at = r.of_type("state").front()["t"];
    EXPECT_GT(quits[0]["t"].get<double>(), dump_at);
    EXPECT_LT(quits[0]["t"].get<double>(), 9.0);
    EXPECT_EQ(r.lines.back()["type"], "state");
}

TEST(GameFlow, TheGarageVideoPaysAThousandCoinsOnce) {
    Sim sim;
    const SimResult r = sim.run_named("garage_video.script", kAndroid);
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_EQ(writes(r, "TotalCoins"), (std::vector<json>{1000}));
    EXPECT_EQ(writes(r, "FreeCash"), (std::vector<json>{1, 0}));
    EXPECT_EQ(r.final_state()["texts"]["TotalCoinstxt"], "1000");
    const auto shows = r.where([](const json& l) {
        return l["type"] == "ad" && l["kind"] == "rewarded" && l["action"] == "show" && l.value("shown", false);
    });
    EXPECT_EQ(shows.size(), 1u) << r.dump();
}

TEST(GameFlow, PriorityTwentyTwoRotatesTheInterstitialsAcrossThreePauses) {
    Sim sim;
    const auto settings = sim.file("remote.json", R"({"Android_Priority": 22})");
    std::vector<std::string> args = kAndroid;
    args.insert(args.end(), {"--remote-settings", settings.string()});
    const SimResult r = sim.run_named("pause_rotation.script", args);
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_EQ(shown_interstitials(r), (std::vector<std::string>{"admob", "admob", "engine"}));
    EXPECT_EQ(writes(r, "AdsCountOne"), (std::vector<json>{1, 2, 3, 0}));
    EXPECT_EQ(r.final_state()["prefs"]["AdsCountOne"], 0);
    EXPECT_EQ(r.final_state()["time_scale"], 1.0) << "the last resume gives the game its time back";
}

TEST(GameFlow, RunningOverAPassengerFailsTheMission) {
    Sim sim;
    const SimResult r = sim.run_named("run_over.script");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const json state = r.final_state();
    EXPECT_TRUE(has(state["active"], "failPanel"));
    EXPECT_FALSE(has(state["active"], "CompletePanel"));
    EXPECT_EQ(state["prefs"]["Level"], 0) << "a failure writes no progress";
    EXPECT_TRUE(writes(r, "TotalCoins").empty());
    const auto failed = r.where([](const json& l) { return l["type"] == "analytics" && l["name"] == "MissionFailed"; });
    ASSERT_EQ(failed.size(), 1u) << r.dump();
    EXPECT_EQ(failed[0]["params"], json({{"LevelNo", 0}}));
}

TEST(GameFlow, AnEmptyTankFailsTheMission) {
    Sim sim;
    const SimResult r = sim.run_named("empty_tank.script");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_TRUE(has(r.final_state()["active"], "failPanel"));
    EXPECT_TRUE(writes(r, "TotalCoins").empty());
}

TEST(GameFlow, ARefuelAtAStationChargesCoins) {
    Sim sim;
    ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "5000"}).exit_code, 0);
    const SimResult r = sim.run_named("refuel.script");
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const json at_station = r.of_type("state").front();
    EXPECT_TRUE(has(at_station["active"], "FuelPopup")) << at_station.dump();
    const auto coins = writes(r, "TotalCoins");
    ASSERT_FALSE(coins.empty());
    EXPECT_TRUE(std::is_sorted(coins.rbegin(), coins.rend())) << "refuelling only takes coins";
    EXPECT_LT(coins.back().get<int>(), 5000);
    // The City Bus fills its 40-litre tank from the half it started with and the two litres or so
    // the drive there burned: about 22 litres at about 90 coins a litre.
    EXPECT_NEAR(5000 - coins.back().get<int>(), 22 * 90, 250);
}

TEST(GameFlow, TheFreeRoamCountdownSlowsTheGameWhenItEnds) {
    Sim sim;
    const SimResult r = sim.run_named("free_roam.script", {"--scene", "FreeRoam"});
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    const json start = r.of_type("state").front();
    EXPECT_EQ(start["time_scale"], 1.0);
    const json end = r.final_state();
    EXPECT_EQ(end["time_scale"], 0.2);
    EXPECT_EQ(end["texts"]["timerText"], "Time: 00:00");
}

}  // namespace
}  // namespace e2e
