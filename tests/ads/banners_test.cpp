// banner operations, single-network operations and the screen kept awake.
#include "ads_fixture.h"

namespace cb::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST(Banners, TheBannerStartsHiddenAndShowBannerTopShowsItAtTheTop) {
    AdsWorld w;
    EXPECT_THAT(w.net().banners(), IsEmpty());
    w.ads().ShowBanner_Top();
    ASSERT_THAT(w.net().banners(), SizeIs(1));
    EXPECT_EQ(w.net().banners()[0].network, AdNetwork::admob);
    EXPECT_EQ(w.net().banners()[0].position, "top");
    EXPECT_EQ(w.net().banners()[0].width, 320);
    EXPECT_EQ(w.net().banners()[0].height, 50);
    w.ads().HideBanner();
    EXPECT_THAT(w.net().banners(), IsEmpty());
}

TEST(Banners, EachShowOperationMovesTheBanner) {
    AdsWorld w;
    const std::vector<std::pair<void (AdsLoader::*)(), const char*>> table = {
        {&AdsLoader::ShowBanner_Top, "top"},
        {&AdsLoader::ShowBanner_TopLeft, "top-left"},
        {&AdsLoader::ShowBanner_TopRight, "top-right"},
        {&AdsLoader::ShowBanner_Bottom, "bottom"},
        {&AdsLoader::ShowBanner_BottomLeft, "bottom-left"},
        {&AdsLoader::ShowBanner_BottomRight, "bottom-right"},
        {&AdsLoader::ShowBanner_Center, "center"},
    };
    for (const auto& [operation, position] : table) {
        (w.ads().*operation)();
        ASSERT_THAT(w.net().banners(), SizeIs(1)) << position;
        EXPECT_EQ(w.net().banners()[0].position, position);
    }
    w.ads().HideBanner();
    w.ads().ShowBanner();  // where it was
    ASSERT_THAT(w.net().banners(), SizeIs(1));
    EXPECT_EQ(w.net().banners()[0].position, "center");
}

TEST(Banners, WithAdsOffShowAndHideDoNothingAndOnlyDestroyTakesTheBannerAway) {
    AdsWorld w;
    w.ads().ShowBanner_Top();
    w.set_remote("Android_Ads", "true");
    w.net().clear_events();
    w.ads().HideBanner();
    w.ads().ShowBanner_Bottom();
    EXPECT_TRUE(w.net().events().empty());
    ASSERT_THAT(w.net().banners(), SizeIs(1));
    EXPECT_EQ(w.net().banners()[0].position, "top");
    w.ads().DestroyBanners();
    EXPECT_THAT(w.net().banners(), IsEmpty());
}

TEST(Banners, WithAdsOffShowAdmobOnnlyStillShowsALoadedInterstitial) {
    AdsWorld w({.remote_settings_json = R"({"Android_Ads": true})"});
    w.ads().ShowAdmob_Onnly();
    EXPECT_EQ(w.shown(), std::vector<AdNetwork>{AdNetwork::admob});
    EXPECT_EQ(w.log_count("Ad not available"), 0);
}

TEST(Banners, OnADesktopOnlyDestroyBannersActsAndTheScreenStillStaysAwake) {
    AdsWorld w({.platform = DevicePlatform::desktop});
    EXPECT_EQ(w.harness->device().sleep_timeout(), kSleepNever);
    for (auto operation :
         {&AdsLoader::ShowBanner_Top, &AdsLoader::ShowBanner_TopLeft, &AdsLoader::ShowBanner_TopRight,
          &AdsLoader::ShowBanner_Bottom, &AdsLoader::ShowBanner_BottomLeft, &AdsLoader::ShowBanner_BottomRight,
          &AdsLoader::ShowBanner_Center, &AdsLoader::ShowBanner, &AdsLoader::HideBanner,
          &AdsLoader::ShowEngineAds_VideoAd, &AdsLoader::ShowEngineAds_RewardedVideo, &AdsLoader::ShowAdmob_Onnly,
          &AdsLoader::ShowAdmob_Rewarded, &AdsLoader::ShowApplovinBannerAd, &AdsLoader::ShowApplovinInterstitialAd,
          &AdsLoader::ShowApplovinRewarded, &AdsLoader::ShowIronSourceInterstitial, &AdsLoader::ShowIronSourceRewarded})
        (w.ads().*operation)();
    EXPECT_TRUE(w.net().events().empty());
    EXPECT_TRUE(w.log().lines().empty());
    w.ads().DestroyBanners();
    EXPECT_EQ(w.net().events(), (std::vector<AdEvent>{{AdNetwork::admob, AdKind::banner, "destroy", std::nullopt}}));
}

TEST(Banners, TheScreenIsKeptAwakeOnAndroid) {
    AdsWorld w;
    EXPECT_EQ(w.harness->device().sleep_timeout(), kSleepNever);
}

TEST(Banners, ShowAdmobOnnlyWithNothingLoadedLogsOnceAndLeavesANewInterstitialLoading) {
    AdsWorld w;
    w.set_stock(AdNetwork::admob, AdKind::interstitial, AdStock::not_ready);
    w.net().clear_events();
    w.ads().ShowAdmob_Onnly();
    EXPECT_EQ(w.log_count("Ad not available"), 1);
    EXPECT_EQ(w.log().lines().size(), 1u);
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::interstitial, "load"), 1);
    // The inventory returns: the new request, not the old one, brings the next ad.
    w.set_stock(AdNetwork::admob, AdKind::interstitial, AdStock::ready);
    w.seconds(1.2);
    w.ads().ShowAdmob_Onnly();
    EXPECT_EQ(w.shown(), std::vector<AdNetwork>{AdNetwork::admob});
}

TEST(Banners, AfterDestroyBannersTheResumeReachesOnlyTheDestroyedBanner) {
    AdsWorld w;
    w.ads().ShowBanner_Top();  // free roam starts
    w.ads().DestroyBanners();  // free roam pauses
    EXPECT_THAT(w.net().banners(), IsEmpty());
    w.net().clear_events();
    w.ads().ShowBanner_Top();  // free roam resumes
    EXPECT_THAT(w.net().banners(), IsEmpty());
    EXPECT_EQ(w.net().events(), (std::vector<AdEvent>{{AdNetwork::admob, AdKind::banner, "show", false}}));
    w.seconds(2);
    EXPECT_THAT(w.net().banners(), IsEmpty()) << "no new banner is created or loaded";
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::banner, "load"), 0);
}

TEST(Banners, SingleNetworkOperationsCallTheirNetworkAlone) {
    struct Case {
        void (AdsLoader::*operation)();
        AdNetwork network;
        AdKind kind;
    };
    const std::vector<Case> table = {
        {&AdsLoader::ShowEngineAds_VideoAd, AdNetwork::engine, AdKind::interstitial},
        {&AdsLoader::ShowEngineAds_RewardedVideo, AdNetwork::engine, AdKind::rewarded},
        {&AdsLoader::ShowAdmob_Onnly, AdNetwork::admob, AdKind::interstitial},
        {&AdsLoader::ShowAdmob_Rewarded, AdNetwork::admob, AdKind::rewarded},
        {&AdsLoader::ShowApplovinInterstitialAd, AdNetwork::applovin, AdKind::interstitial},
        {&AdsLoader::ShowApplovinRewarded, AdNetwork::applovin, AdKind::rewarded},
        {&AdsLoader::ShowIronSourceInterstitial, AdNetwork::ironsource, AdKind::interstitial},
        {&AdsLoader::ShowIronSourceRewarded, AdNetwork::ironsource, AdKind::rewarded},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(Name(c.network));
        AdsWorld w({.remote_settings_json = R"({"Android_Ads": true})"});  // ads off does not apply
        (w.ads().*c.operation)();
        ASSERT_EQ(w.shown(), std::vector<AdNetwork>{c.network});
        EXPECT_EQ(w.net().shown_ad()->kind, c.kind);
    }
}

TEST(Banners, TheAppLovinBannerShowsAtTheBottomCentreAndNothingHidesIt) {
    AdsWorld w({.remote_settings_json = R"({"Android_Ads": true})"});
    w.ads().ShowApplovinBannerAd();
    ASSERT_THAT(w.net().banners(), SizeIs(1));
    EXPECT_EQ(w.net().banners()[0].network, AdNetwork::applovin);
    EXPECT_EQ(w.net().banners()[0].position, "center,bottom");
    w.set_remote("Android_Ads", "false");
    w.ads().HideBanner();
    w.ads().DestroyBanners();
    EXPECT_THAT(w.net().banners(), SizeIs(1));
}

TEST(Banners, AThrowingAppLovinBannerIsCaughtAndItsTextLogged) {
    AdsWorld w;
    w.set_stock(AdNetwork::applovin, AdKind::banner, AdStock::throwing);
    w.ads().ShowApplovinBannerAd();
    ASSERT_EQ(w.log().lines().size(), 1u);
    EXPECT_EQ(w.log().lines()[0].text, "AppLovin test SDK: ShowAd failed");
    EXPECT_THAT(w.net().banners(), IsEmpty());
}

}  // namespace
}  // namespace cb::test
