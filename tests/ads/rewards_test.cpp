// the coin reward, armed by FreeCash and paid once by GiveReward.
#include "ads_fixture.h"

namespace cb::test {
namespace {

TEST(Rewards, GiveRewardPaysTheArmedRewardAndClearsTheFlag) {
    AdsWorld w;
    w.prefs().set_int("TotalCoins", 250);
    w.prefs().set_int("FreeCash", 1);
    OnRewardedComplete::instance->GiveReward();
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1250);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 0);
}

TEST(Rewards, ARewardAtTheTopOfTheRangeStaysThere) {
    AdsWorld w;
    w.prefs().set_int("TotalCoins", 2147483000);
    w.prefs().set_int("FreeCash", 1);
    OnRewardedComplete::instance->GiveReward();
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 2147483647) << "no wrap round to a debt";
}

TEST(Rewards, TwoRewardsAfterOneFreeCashPayOnce) {
    AdsWorld w({.remote_settings_json = R"({"Android_RewardedPriority": 27})"});  // no ad shown
    w.ads().FreeCash();
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
    EXPECT_EQ(w.prefs().get_string("IsFreeCash"), "Yes");
    OnRewardedComplete::instance->GiveReward();
    OnRewardedComplete::instance->GiveReward();
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
    EXPECT_TRUE(w.log().lines().empty()) << "a reward without an armed flag logs nothing";
}

TEST(Rewards, GiveRewardWithoutTheFlagChangesNothing) {
    AdsWorld w;
    OnRewardedComplete::instance->GiveReward();
    EXPECT_FALSE(w.prefs().has_key("TotalCoins"));
    EXPECT_FALSE(w.prefs().has_key("FreeCash"));
}

TEST(Rewards, FreeCashShowsARewardedAdThatPaysWhenWatched) {
    AdsWorld w;
    w.prefs().set_int("TotalCoins", 5);
    w.ads().FreeCash();
    ASSERT_EQ(w.shown(), std::vector<AdNetwork>{AdNetwork::admob});  // row 0
    EXPECT_EQ(w.net().shown_ad()->kind, AdKind::rewarded);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 5) << "paid only when the network reports the reward";
    w.seconds(5.2);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1005);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 0);
}

TEST(Rewards, ARewardedAdClosedEarlyPaysNothingAndTheFlagStaysArmed) {
    AdsWorld w;
    w.ads().FreeCash();
    w.seconds(1);
    w.net().close_shown_ad();
    w.frames(1);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
}

TEST(Rewards, EachNetworksRewardPaysOnce) {
    for (AdNetwork n : runtime::kAdNetworks) {
        SCOPED_TRACE(Name(n));
        AdsWorld w;
        for (AdNetwork other : runtime::kAdNetworks)
            if (other != n) w.set_stock(other, AdKind::rewarded, AdStock::not_ready);
        w.ads().FreeCash();
        ASSERT_EQ(w.shown(), std::vector<AdNetwork>{n});
        w.seconds(5.2);
        EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
        EXPECT_EQ(w.prefs().get_int("FreeCash"), 0);
    }
}

TEST(Rewards, InterstitialsNeverPay) {
    for (AdNetwork n : runtime::kAdNetworks) {
        SCOPED_TRACE(Name(n));
        AdsWorld w;
        for (AdNetwork other : runtime::kAdNetworks)
            if (other != n) w.set_stock(other, AdKind::interstitial, AdStock::not_ready);
        w.prefs().set_int("FreeCash", 1);
        w.ads().Show_IntersitialAds();
        ASSERT_EQ(w.shown(), std::vector<AdNetwork>{n});
        w.seconds(5.2);
        EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
        EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
    }
}

TEST(Rewards, WhenEveryNetworkDeclinesTheFlagStaysArmedAndALaterAdMobRewardPays) {
    AdsWorld w;
    w.set_all(AdStock::not_ready);
    w.ads().FreeCash();
    EXPECT_EQ(w.log_count("No Ads Available"), 1);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
    w.set_all(AdStock::ready);  // the networks fill again
    w.seconds(1.2);
    w.ads().ShowAdmob_Rewarded();
    ASSERT_EQ(w.shown(), std::vector<AdNetwork>{AdNetwork::admob});
    w.seconds(5.2);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
}

TEST(Rewards, TheArmedFlagIsKeptAcrossARestart) {
    AdsWorld first;
    first.set_all(AdStock::not_ready);
    first.ads().FreeCash();
    ASSERT_EQ(first.prefs().get_int("FreeCash"), 1);

    AdsWorld restarted(first, {});
    EXPECT_EQ(restarted.prefs().get_int("FreeCash"), 1);
    EXPECT_EQ(restarted.prefs().get_string("IsFreeCash"), "Yes");
    restarted.ads().ShowAdmob_Rewarded();
    ASSERT_EQ(restarted.shown(), std::vector<AdNetwork>{AdNetwork::admob});
    restarted.seconds(5.2);
    EXPECT_EQ(restarted.prefs().get_int("TotalCoins"), 1000);
    EXPECT_EQ(restarted.prefs().get_int("FreeCash"), 0);
}

TEST(Rewards, AFinishedEngineVideoWithTheFlagArmedPaysNothing) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    w.ads().ShowEngineAds_VideoAd();
    w.seconds(5.2);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
}

TEST(Rewards, AnAppLovinRewardMessageWhileOfflinePaysNothing) {
    AdsWorld w({.network = Reachability::none});
    w.prefs().set_int("FreeCash", 1);
    w.ads().ShowApplovinRewarded();
    w.seconds(5.2);
    EXPECT_EQ(w.log_count("REWARDAPPROVEDINFO|10|Coins"), 1);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
}

TEST(Rewards, WithoutAnOnRewardedCompleteTheRewardIsNotPaidAndOneWarningSaysSo) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    w.world().destroy(static_cast<Component&>(*OnRewardedComplete::instance));
    w.frames(1);
    ASSERT_FALSE(OnRewardedComplete::instance);
    w.ads().ShowAdmob_Rewarded();
    w.seconds(5.2);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_TRUE(w.log().contains(LogLevel::warning, "OnRewardedComplete is not registered"));
}

TEST(Rewards, ALaterOnRewardedCompleteDestroysItsObject) {
    AdsWorld w;
    OnRewardedComplete* first = OnRewardedComplete::instance.get();
    w.world().create("Sink").add<OnRewardedComplete>();
    w.frames(1);
    EXPECT_EQ(OnRewardedComplete::instance.get(), first);
    EXPECT_EQ(w.world().find("Sink"), nullptr);
}

}  // namespace
}  // namespace cb::test
