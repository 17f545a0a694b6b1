// the waterfalls, their order table and rotation rows, and the gates.
#include "ads_fixture.h"

namespace cb::test {
namespace {

constexpr AdNetwork M = AdNetwork::admob;
constexpr AdNetwork E = AdNetwork::engine;
constexpr AdNetwork L = AdNetwork::applovin;
constexpr AdNetwork I = AdNetwork::ironsource;

// The order table.
const std::vector<std::vector<AdNetwork>> kOrderTable = {
    {M, E, L, I}, {M, L, E, I}, {M, I, E, L}, {M, I, L, E}, {M, L, I, E},  // 0-4
    {E, M, L, I}, {E, L, M, I}, {E, I, M, L}, {E, I, L, M}, {E, L, I, M},  // 5-9
    {L, E, M, I}, {L, M, E, I}, {L, I, E, M}, {L, I, M, E}, {L, M, I, E},  // 10-14
    {I, M, L, E}, {I, L, M, E}, {I, E, M, L}, {I, E, L, M}, {I, L, E, M},  // 15-19
    {M, E},       {E, M},                                                  // 20-21
};

enum class Fall { interstitial, rewarded_only, non_skipable };

void RunFall(AdsWorld& w, Fall f) {
    switch (f) {
        case Fall::interstitial:
            w.ads().Show_IntersitialAds();
            break;
        case Fall::rewarded_only:
            w.ads().RewardedAdOnly();
            break;
        case Fall::non_skipable:
            w.ads().Show_NonSkipableRewarded();
            break;
    }
}

AdKind KindOf(Fall f) { return f == Fall::interstitial ? AdKind::interstitial : AdKind::rewarded; }

std::string PriorityJson(Fall f, int p) {
    return std::string(R"({")") + (f == Fall::interstitial ? "Android_Priority" : "Android_RewardedPriority") +
           R"(": )" + std::to_string(p) + "}";
}

// --- the order table, row by row and place by place ---------------------------------------------

struct OrderCase {
    int row;
    Fall fall;
};

class OrderTable : public ::testing::TestWithParam<OrderCase> {};

// For each place k of the row: the networks before it decline, the one at k accepts. The ad then
// comes from the network at k, and no network after it is asked.
TEST_P(OrderTable, EachPlaceOfTheRowIsTriedInTurn) {
    const auto [row, fall] = GetParam();
    const auto& order = kOrderTable[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE("place " + std::to_string(k) + " (" + Name(order[k]) + ")");
        AdsWorld w({.remote_settings_json = PriorityJson(fall, row)});
        for (std::size_t j = 0; j < k; ++j) w.set_stock(order[j], KindOf(fall), AdStock::not_ready);
        w.net().clear_events();
        RunFall(w, fall);
        EXPECT_EQ(w.shown(), std::vector<AdNetwork>{order[k]});
        for (std::size_t j = k + 1; j < order.size(); ++j) EXPECT_FALSE(w.asked(order[j])) << Name(order[j]);
        EXPECT_EQ(w.log_count("No Ads Available"), 0);
    }
}

std::vector<OrderCase> AllRows() {
    std::vector<OrderCase> out;
    for (int r = 0; r <= 21; ++r)
        for (Fall f : {Fall::interstitial, Fall::rewarded_only, Fall::non_skipable}) out.push_back({r, f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Rows, OrderTable, ::testing::ValuesIn(AllRows()), [](const auto& param_info) {
    const char* f = param_info.param.fall == Fall::interstitial    ? "Interstitial"
                    : param_info.param.fall == Fall::rewarded_only ? "RewardedAdOnly"
                                                                   : "NonSkipableRewarded";
    return std::string(f) + "Row" + std::to_string(param_info.param.row);
});

// --- edge cases -------------------------------------------------------------------------------------

// Only one game world runs at a time: the registrations are process-wide, like the game's.
TEST(Mediation, WithoutRemoteConfigurationAnInterstitialTriesAdMobEngineAppLovinIronSource) {
    {
        AdsWorld w;
        w.set_all(AdStock::not_ready);
        w.net().clear_events();
        w.ads().Show_IntersitialAds();
        // The misses that leave a trace (a new load) come in the order of row 0; the engine network
        // is tried between AdMob and AppLovin (its readiness test throws when it is failing).
        std::vector<AdNetwork> loads;
        for (const auto& e : w.net().events())
            if (e.action == "load") loads.push_back(e.network);
        EXPECT_EQ(loads, (std::vector<AdNetwork>{M, L, I}));
        EXPECT_EQ(w.log_count("No Ads Available"), 1);
    }
    {
        AdsWorld v;
        v.set_stock(E, AdKind::interstitial, AdStock::throwing);
        v.set_stock(M, AdKind::interstitial, AdStock::not_ready);
        v.net().clear_events();
        v.ads().Show_IntersitialAds();
        ASSERT_FALSE(v.log().lines().empty());
        EXPECT_THAT(v.log().lines().front().text, ::testing::HasSubstr("engine test ad network"));
        EXPECT_EQ(v.shown(), std::vector<AdNetwork>{L});
    }
}

TEST(Mediation, PriorityOutsideZeroToTwentySixShowsNothingLogsNothingCountsNothing) {
    for (int p : {27, -1}) {
        for (Fall f : {Fall::interstitial, Fall::rewarded_only}) {
            AdsWorld w({.remote_settings_json = PriorityJson(f, p)});
            RunFall(w, f);
            EXPECT_TRUE(w.net().events().empty()) << p;
            EXPECT_TRUE(w.log().lines().empty()) << p;
            for (const char* key :
                 {"AdsCountOne", "AdsCountTwo", "AdsCountthree", "AdsCountfour", "AdsCountfive", "RewardedAdsCountOne",
                  "RewardedAdsCountTwo", "RewardedAdsCountthree", "RewardedAdsCountfour", "RewardedAdsCountfive"})
                EXPECT_FALSE(w.prefs().has_key(key)) << key;
        }
    }
}

TEST(Mediation, AdsOffRunsNoWaterfallAndCountsNothing) {
    AdsWorld w(
        {.remote_settings_json = R"({"Android_Ads": true, "Android_Priority": 22, "Android_RewardedPriority": 22})"});
    w.ads().Show_IntersitialAds();
    w.ads().RewardedAdOnly();
    w.ads().Show_NonSkipableRewarded();
    EXPECT_TRUE(w.net().events().empty());
    EXPECT_TRUE(w.log().lines().empty());
    EXPECT_FALSE(w.prefs().has_key("AdsCountOne"));
    EXPECT_FALSE(w.prefs().has_key("RewardedAdsCountOne"));
}

TEST(Mediation, ADesktopPlatformRunsNoWaterfallAndCountsNothing) {
    AdsWorld w({.platform = DevicePlatform::desktop,
                .remote_settings_json = R"({"Android_Priority": 22, "Android_RewardedPriority": 22})"});
    w.ads().Show_IntersitialAds();
    w.ads().RewardedAdOnly();
    EXPECT_TRUE(w.net().events().empty());
    EXPECT_FALSE(w.prefs().has_key("AdsCountOne"));
    EXPECT_FALSE(w.prefs().has_key("RewardedAdsCountOne"));
    EXPECT_EQ(w.log_count("No Ads Available"), 0);
}

TEST(Mediation, IOSShowsAds) {
    AdsWorld w({.platform = DevicePlatform::ios});
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.shown(), std::vector<AdNetwork>{M});
}

TEST(Mediation, RowTwentyWithAdMobAndEngineDecliningLogsNoAdsAndNeverAsksTheOthers) {
    for (Fall f : {Fall::interstitial, Fall::rewarded_only}) {
        AdsWorld w({.remote_settings_json = PriorityJson(f, 20)});
        w.set_stock(M, KindOf(f), AdStock::not_ready);
        w.set_stock(E, KindOf(f), AdStock::not_ready);
        w.net().clear_events();
        RunFall(w, f);
        EXPECT_EQ(w.log_count("No Ads Available"), 1);
        EXPECT_FALSE(w.asked(L));
        EXPECT_FALSE(w.asked(I));
        EXPECT_TRUE(w.shown().empty());
        EXPECT_EQ(w.count(M, KindOf(f), "load"), 1) << "AdMob's miss asks for a new ad";
    }
}

// --- rotation rows (P = 22 to 26), every network accepting -------------------------------------------

struct RotationCase {
    Fall fall;
    int p;
    const char* counter;
    std::vector<AdNetwork> first;  // the network each call starts with (all accepting)
    std::vector<int> counters;     // the stored counter after each call
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, CyclesThroughItsOrdersAndCounter) {
    const RotationCase& c = GetParam();
    AdsWorld w({.remote_settings_json = PriorityJson(c.fall, c.p)});
    for (std::size_t i = 0; i < c.first.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i + 1));
        RunFall(w, c.fall);
        EXPECT_EQ(w.first_shown(), c.first[i]);
        EXPECT_EQ(w.prefs().get_int(c.counter), c.counters[i]);
        w.Refill();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Rotation,
                         ::testing::Values(
                             // Interstitial: rows 0, 5, 11 and 1.
                             RotationCase{
                                 Fall::interstitial, 22, "AdsCountOne", {M, M, E, M, M, E}, {1, 2, 0, 1, 2, 0}},
                             RotationCase{Fall::interstitial, 23, "AdsCountTwo", {M, E, M, E}, {1, 0, 1, 0}},
                             RotationCase{Fall::interstitial, 24, "AdsCountthree", {L, L, M, L}, {1, 2, 0, 1}},
                             RotationCase{Fall::interstitial, 25, "AdsCountfour", {L, M, L, M}, {1, 0, 1, 0}},
                             RotationCase{Fall::interstitial, 26, "AdsCountfive", {M, L, E, M}, {1, 2, 0, 1}},
                             // Rewarded: rows 6, 10 and 1.
                             RotationCase{Fall::rewarded_only, 22, "RewardedAdsCountOne", {E, E, L, E}, {1, 2, 0, 1}},
                             RotationCase{Fall::rewarded_only, 23, "RewardedAdsCountTwo", {E, L, E, L}, {1, 0, 1, 0}},
                             RotationCase{Fall::rewarded_only, 24, "RewardedAdsCountthree", {L, L, E, L}, {1, 2, 0, 1}},
                             RotationCase{Fall::rewarded_only, 25, "RewardedAdsCountfour", {L, E, L, E}, {1, 0, 1, 0}},
                             RotationCase{Fall::rewarded_only, 26, "RewardedAdsCountfive", {E, L, M, E}, {1, 2, 0, 1}}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.fall == Fall::interstitial ? "Interstitial"
                                                                                            : "Rewarded") +
                                    "Row" + std::to_string(param_info.param.p);
                         });

TEST(Mediation, RowTwentySixStartsWithAdMobThenAppLovinThenEngineAndEndsAtZero) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::interstitial, 26)});
    std::vector<AdNetwork> firsts;
    for (int i = 0; i < 3; ++i) {
        w.ads().Show_IntersitialAds();
        firsts.push_back(*w.first_shown());
        w.Refill();
    }
    EXPECT_EQ(firsts, (std::vector<AdNetwork>{M, L, E}));
    EXPECT_EQ(w.prefs().get_int("AdsCountfive"), 0);
}

TEST(Mediation, RowTwentyThreeWithACounterOfTwoOnlyCountsUp) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::interstitial, 23)});
    w.prefs().set_int("AdsCountTwo", 2);
    for (int expected : {3, 4, 5}) {
        w.ads().Show_IntersitialAds();
        EXPECT_EQ(w.prefs().get_int("AdsCountTwo"), expected);
        EXPECT_TRUE(w.net().events().empty());
        EXPECT_TRUE(w.log().lines().empty());
    }
}

TEST(Mediation, RowTwentySixPastItsCycleShowsNothing) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::interstitial, 26)});
    w.prefs().set_int("AdsCountfive", 3);
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.prefs().get_int("AdsCountfive"), 4);
    EXPECT_TRUE(w.net().events().empty());
}

TEST(Mediation, RowTwentyTwoPastItsCycleStillResets) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::interstitial, 22)});
    w.prefs().set_int("AdsCountOne", 7);
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.prefs().get_int("AdsCountOne"), 0);
    EXPECT_EQ(w.first_shown(), E);  // row 5
}

TEST(Mediation, RewardedRowTwentyTwoWithEveryNetworkDecliningLogsOnceAPerCallAndCounts) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::rewarded_only, 22)});
    w.set_all(AdStock::not_ready);
    for (int expected : {1, 2, 0}) {
        w.log().clear();
        w.ads().RewardedAdOnly();
        EXPECT_EQ(w.log_count("No Ads Available"), 1);
        EXPECT_EQ(w.prefs().get_int("RewardedAdsCountOne"), expected);
    }
}

TEST(Mediation, BothRewardedCallsShareTheCounterOfRowTwentyThree) {
    AdsWorld w({.remote_settings_json = PriorityJson(Fall::rewarded_only, 23)});
    w.ads().RewardedAdOnly();
    EXPECT_EQ(w.first_shown(), E);  // row 6
    EXPECT_EQ(w.prefs().get_int("RewardedAdsCountTwo"), 1);
    w.Refill();
    w.ads().Show_NonSkipableRewarded();
    EXPECT_EQ(w.first_shown(), L);  // row 10
    EXPECT_EQ(w.prefs().get_int("RewardedAdsCountTwo"), 0);
    EXPECT_EQ(w.prefs().get_int("AdsCountTwo"), 0) << "the interstitial counter is not touched";
    EXPECT_FALSE(w.prefs().has_key("AdsCountTwo"));
}

TEST(Mediation, ARemoteChangeTakesEffectOnTheNextCall) {
    AdsWorld w;
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.first_shown(), M);
    w.Refill();
    w.set_remote("Android_Priority", "5");
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.first_shown(), E);
    w.Refill();
    w.set_remote("Android_Ads", "true");
    w.ads().Show_IntersitialAds();
    EXPECT_TRUE(w.net().events().empty());
}

TEST(Mediation, AWaterfallReturnsBeforeTheAdIsOver) {
    AdsWorld w;
    w.ads().Show_IntersitialAds();
    ASSERT_TRUE(w.net().shown_ad());
    EXPECT_EQ(w.net().shown_ad()->network, M);
    EXPECT_EQ(w.log_count("HandleInterstitialOpened event received"), 0) << "callbacks come from the frame";
    w.frames(1);
    EXPECT_EQ(w.log_count("HandleInterstitialOpened event received"), 1);
}

// --- registration -------------------------------------------------------------------------------------

TEST(Mediation, TheFirstAdObjectKeepsServingAcrossSceneLoads) {
    AdsWorld w;
    AdsLoader* first = AdsLoader::instance.get();
    Object* object = &first->object();
    w.harness->load("Ads");  // a scene with its own copy of the ad object
    w.frames(2);
    EXPECT_EQ(AdsLoader::instance.get(), first);
    EXPECT_EQ(AdIds::_instance.get(), object->get<AdIds>());
    EXPECT_EQ(AdMobAdapter::instance.get(), object->get<AdMobAdapter>());
    EXPECT_EQ(OnRewardedComplete::instance.get(), object->get<OnRewardedComplete>());
    int copies = 0;
    for (Object* o : w.world().objects()) copies += o->get<AdsLoader>() != nullptr;
    EXPECT_EQ(copies, 1) << "the later copy removed itself";
    w.ads().Show_IntersitialAds();
    EXPECT_EQ(w.first_shown(), M);
}

}  // namespace
}  // namespace cb::test
