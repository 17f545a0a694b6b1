// The saved keys: their texts, the mission scene's first run and the coin ledger's entries.
#include <gtest/gtest.h>

#include <limits>

#include "mission/saved_keys.h"
#include "mission_scene.h"

using namespace mission_test;
using cb::test::Harness;

namespace {

// Pins down the texts under which progress is saved, what a mission start does to the saved level
// and bus, and the arithmetic of the coin total. The scene tests register the mission scene, set
// the saved values and only then start the mission, because the start reads and may rewrite them.
// The ledger tests need no scene: they call the coin functions directly on a harness's prefs and
// read TotalCoins back.
TEST(SavedKeys, TextsAreTheStoredOnes) {
    const std::pair<std::string_view, const char*> keys[] = {
        {saved_keys::Level, "Level"},
        {saved_keys::WeaponNo, "WeaponNo"},
        {saved_keys::CarControl, "CarControl"},
        {saved_keys::MenuSound, "MenuSound"},
        {saved_keys::GameSound, "GameSound"},
        {saved_keys::TotalCoins, "TotalCoins"},
        {saved_keys::TotalStars, "TotalStars"},
        {saved_keys::TotalDiamonds, "TotalDiamonds"},
        {saved_keys::Onetime, "Onetime"},
        {saved_keys::SeriesNumber, "SeriesNumber"},
        {saved_keys::LevelNo, "LevelNo"},
        {saved_keys::Privacypolicycheck, "Privacypolicycheck"},
        {saved_keys::FreeCash, "FreeCash"},
        {saved_keys::IsFreeCash, "IsFreeCash"},
        {saved_keys::RewardID, "RewardID"},
        {saved_keys::AdsCountOne, "AdsCountOne"},
        {saved_keys::AdsCountTwo, "AdsCountTwo"},
        {saved_keys::AdsCountthree, "AdsCountthree"},
        {saved_keys::AdsCountfour, "AdsCountfour"},
        {saved_keys::AdsCountfive, "AdsCountfive"},
        {saved_keys::RewardedAdsCountOne, "RewardedAdsCountOne"},
        {saved_keys::RewardedAdsCountTwo, "RewardedAdsCountTwo"},
        {saved_keys::RewardedAdsCountthree, "RewardedAdsCountthree"},
        {saved_keys::RewardedAdsCountfour, "RewardedAdsCountfour"},
        {saved_keys::RewardedAdsCountfive, "RewardedAdsCountfive"},
        {saved_keys::CrosPromoValue, "CrosPromoValue"},
    };
    // The key is a string_view, so this compares characters, not pointers. A renamed text would
    // leave values already stored under the old one unread.
    for (const auto& [key, text] : keys) EXPECT_EQ(key, text);
    EXPECT_EQ(saved_keys::StarSprite(0), "StarSprite0");
    EXPECT_EQ(saved_keys::StarSprite(29), "StarSprite29");
    EXPECT_EQ(saved_keys::UnlockLevel(5), "UnlockLevel5");
    EXPECT_EQ(saved_keys::LevelNo_(3), "LevelNo_3");
    EXPECT_EQ(saved_keys::IsFreeCashValue, "Yes");
}

// A missing Level key is what marks the first run. The start then writes Level 0 and replaces the
// chosen bus 1 with 0, in the prefs as well as in the scene.
TEST(SavedKeys, FirstMissionStartWritesLevelAndBusZero) {
    Harness h;
    register_mission_scene(h.world());
    h.prefs().set_int("WeaponNo", 1);  // the garage chose bus 1 just before
    ASSERT_FALSE(h.prefs().has_key("Level"));
    start_mission(h);
    EXPECT_TRUE(h.prefs().has_key("Level"));
    EXPECT_EQ(h.prefs().get_int("Level"), 0);
    EXPECT_EQ(h.prefs().get_int("WeaponNo"), 0);
    EXPECT_TRUE(object(h.world(), "Bus0").active_self()) << "the first mission is driven with bus 0";
    EXPECT_FALSE(object(h.world(), "Bus1").active_self());
}

// With Level already stored, the start leaves both values alone, so bus 1 stays chosen and active.
TEST(SavedKeys, LaterStartsKeepTheChosenBus) {
    Harness h;
    register_mission_scene(h.world());
    h.prefs().set_int("Level", 2);
    h.prefs().set_int("WeaponNo", 1);
    start_mission(h);
    EXPECT_EQ(h.prefs().get_int("Level"), 2);
    EXPECT_EQ(h.prefs().get_int("WeaponNo"), 1);
    EXPECT_TRUE(object(h.world(), "Bus1").active_self());
}

TEST(SavedKeys, ProgressOutlivesARestart) {
    Harness before;
    register_mission_scene(before.world());
    start_mission(before);
    mission().stuntmode_timer = 100;
    mission().Complete();
    // The second harness is built from the first and takes over its saved values. Level reads 1
    // here because the first start stored 0 and completing the mission moved it on.
    Harness after(before, {});
    EXPECT_EQ(after.prefs().get_int("Level"), 1);
    EXPECT_EQ(after.prefs().get_int("TotalCoins"), 11000);
}

TEST(CoinLedger, RefuelCostPerFrameRoundsTiesToEven) {
    struct Case {
        float frame_time;
        std::int64_t cost;
    };
    // The costs fit 200 coins a second, rounded for each frame: 1/60 s gives 3.33, so 3, and 1/30
    // s gives 6.67, so 7. The ties show the rounding rule: 0.0625 s gives 12.5 and goes down to
    // 12, while 0.1875 s gives 37.5 and goes up to 38.
    const Case cases[] = {{1.0f / 60, 3}, {1.0f / 30, 7}, {0.02f, 4},   {0.0125f, 2}, {0.0625f, 12},
                          {0.1875f, 38},  {0.0f, 0},      {0.0024f, 0}, {0.0026f, 1}};
    for (const Case& c : cases) EXPECT_EQ(saved_keys::refuel_cost(c.frame_time), c.cost) << c.frame_time;
}

// The charge is not limited to the coins at hand: 2 less a frame's cost of 3 leaves -1.
TEST(CoinLedger, RefuellingMayEndBelowZero) {
    Harness h;
    h.prefs().set_int("TotalCoins", 2);
    saved_keys::charge_refuel(h.prefs(), 1.0f / 60);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), -1);
}

TEST(CoinLedger, RewardsAddAndNeverWrapRound) {
    Harness h;
    // TotalCoins is not set beforehand and counts as 0, so 5400 plus 1000 for the ad makes 6400.
    saved_keys::pay_mission_reward(h.prefs(), 5400);
    saved_keys::pay_rewarded_ad(h.prefs());
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 6400);
    saved_keys::pay_mission_reward(h.prefs(), -30);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 6400) << "a reward is never negative";

    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // Only 10 coins of room remain for the ad's 1000, so the sum must stop at the largest 32-bit
    // value.
    h.prefs().set_int("TotalCoins", top - 10);
    saved_keys::pay_rewarded_ad(h.prefs());
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), top);
    const std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    // The same limit holds downwards: a cost of 7 with room for 1 stops at the smallest value.
    h.prefs().set_int("TotalCoins", bottom + 1);
    saved_keys::charge_refuel(h.prefs(), 1.0f / 30);
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), bottom);
}

}  // namespace
