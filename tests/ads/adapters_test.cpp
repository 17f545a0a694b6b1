// the adapters' contract, AdIds, AdMobAdapter and EngineAdsAdapter.
#include "ads_fixture.h"

namespace cb::test {
namespace {

using ::testing::ElementsAre;

// Both attempts run without any game time between them and with no stock, so neither can find an
// ad.
TEST(AdMob, AMissStartsANewLoadAndTheSecondMissFindsNothingEither) {
    AdsWorld w;
    w.set_stock(AdNetwork::admob, AdKind::interstitial, AdStock::not_ready);
    // Cleared after the stock change, so the counts below cover the two attempts only.
    w.net().clear_events();
    AdMobAdapter& a = *AdMobAdapter::instance;
    auto before = a.interstitial;
    EXPECT_FALSE(a._ShowInterstitial());
    EXPECT_NE(a.interstitial, before) << "every attempt replaces the interstitial";
    EXPECT_FALSE(a._ShowInterstitial());
    // Each attempt drops the old interstitial and asks for a new one: two attempts give two loads
    // and two destroys.
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::interstitial, "load"), 2);
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::interstitial, "destroy"), 2);
    EXPECT_TRUE(w.shown().empty());
}

TEST(AdMob, ASuccessfulShowIsFollowedAtOnceByTheNextRequest) {
    AdsWorld w;
    EXPECT_TRUE(AdMobAdapter::instance->_ShowInterstitial());
    std::vector<std::string> actions;
    // The hub records every network and kind together, so the order is checked on interstitial
    // events alone.
    for (const auto& e : w.net().events())
        if (e.kind == AdKind::interstitial) actions.push_back(e.action);
    EXPECT_THAT(actions, ElementsAre("show", "destroy", "load"));
    // The request made by the show needs game time to complete; 1.1 seconds is enough for it.
    w.seconds(1.1);
    EXPECT_TRUE(AdMobAdapter::instance->interstitial->IsLoaded());
}

// The counts add up, as the events are not cleared in between: the show makes the first load and
// the miss the second. The load made at start-up is not among them, since the fixture clears the
// events before the test begins.
TEST(AdMob, TheRewardedVideoReloadsAfterAShowAndAfterAMiss) {
    AdsWorld w;
    EXPECT_TRUE(AdMobAdapter::instance->_ShowRewardBasedVideo());
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::rewarded, "load"), 1);
    w.set_stock(AdNetwork::admob, AdKind::rewarded, AdStock::not_ready);
    EXPECT_FALSE(AdMobAdapter::instance->_ShowRewardBasedVideo());
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::rewarded, "load"), 2);
}

// The seven are two test devices, one keyword, the gender, the birthday, the child-directed flag
// and one extra. The three requests the adapter keeps as fields carry none of these and must stay
// plain.
TEST(AdMob, TheTargetedRequestCarriesItsSevenOptions) {
    AdsWorld w;
    const cb::ads::AdRequest r = AdMobAdapter::instance->CreateAdRequest();
    EXPECT_THAT(r.TestDevices(), ElementsAre("SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_THAT(r.Keywords(), ElementsAre("game"));
    EXPECT_EQ(r.RequestedGender(), cb::ads::Gender::Male);
    EXPECT_EQ(r.Birthday(), (cb::ads::Date{1985, 1, 1}));
    // Compared with false and not merely tested: the option has to be present and say no.
    EXPECT_EQ(r.ChildDirectedTreatment(), false);
    EXPECT_EQ(r.Extras(), (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
    EXPECT_TRUE(AdMobAdapter::instance->request_reward.IsPlain());
    EXPECT_TRUE(AdMobAdapter::instance->request_Inter.IsPlain());
    EXPECT_TRUE(AdMobAdapter::instance->request_Banner.IsPlain());
}

TEST(AdMob, EveryEventWritesItsLine) {
    AdsWorld w;
    AdMobAdapter& a = *AdMobAdapter::instance;
    // Interstitial, watched: opening, closed.
    ASSERT_TRUE(a._ShowInterstitial());
    // Long enough for the ad to run to its end and close, and for the next interstitial, requested
    // at the show, to finish loading.
    w.seconds(5.2);
    EXPECT_EQ(w.log_count("HandleInterstitialOpened event received"), 1);
    EXPECT_EQ(w.log_count("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(w.log_count("HandleInterstitialLoaded event received"), 1) << "the next one loaded";
    // Rewarded, watched: opening, started, rewarded, closed in this order.
    w.log().clear();
    ASSERT_TRUE(a._ShowRewardBasedVideo());
    w.seconds(5.2);
    std::vector<std::string> lines;
    for (const auto& l : w.log().lines()) lines.push_back(l.text);
    // The Loaded line stands in the middle because the reload is asked for at the show and takes
    // about a second, while the video plays for about five. It reports the next video, not the one
    // being watched.
    EXPECT_THAT(lines, ElementsAre("HandleRewardBasedVideoOpened event received",
                                   "HandleRewardBasedVideoStarted event received",
                                   "HandleRewardBasedVideoLoaded event received",
                                   "HandleRewardBasedVideoRewarded event received for 10 Coins",
                                   "HandleRewardBasedVideoClosed event received"));
    // Failed loads carry the SDK's message.
    w.log().clear();
    // The two kinds fail in different ways on purpose of comparison: an empty stock reports "No
    // fill" and a throwing one "Internal error". Both reach the log through the failed-to-load
    // handlers once the load time has passed.
    w.set_stock(AdNetwork::admob, AdKind::interstitial, AdStock::not_ready);
    w.set_stock(AdNetwork::admob, AdKind::rewarded, AdStock::throwing);
    a.RequestInterstitial();
    a.RequestRewardBasedVideo();
    w.seconds(1.1);
    EXPECT_EQ(w.log_count("HandleInterstitialFailedToLoad event received with message: No fill"), 1);
    EXPECT_EQ(w.log_count("HandleRewardBasedVideoFailedToLoad event received with message: Internal error"), 1);
}

TEST(AdMob, TheBannerLoadsAtStartAndReportsItsEvents) {
    AdsWorld w;
    // The start-up's banner load has completed (the fixture waited); a new one reports again.
    w.set_stock(AdNetwork::admob, AdKind::banner, AdStock::not_ready);
    // The existing view is loaded again with the adapter's own request, so the handlers attached
    // at start-up are the ones that report.
    AdMobAdapter::instance->bannerView->LoadAd(AdMobAdapter::instance->request_Banner);
    w.seconds(1.1);
    EXPECT_EQ(w.log_count("HandleFailedToReceiveAd event received with message: No fill"), 1);
    // No further LoadAd is called here: with the stock ready again, the loaded line has to arrive
    // by itself within 1.1 seconds.
    w.set_stock(AdNetwork::admob, AdKind::banner, AdStock::ready);
    w.seconds(1.1);
    EXPECT_EQ(w.log_count("HandleAdLoaded event received"), 1);
}

// Uses a bare Harness because AdsWorld clears the log after start-up, and the lines checked here
// would be lost.
TEST(AdMob, TheStartUpBannerLoadIsLogged) {
    Harness h;
    StartAdsScene(h);
    h.seconds(1.2);
    EXPECT_TRUE(h.log().contains("HandleAdLoaded event received"));
    EXPECT_TRUE(h.log().contains("HandleRewardBasedVideoLoaded event received"));
    EXPECT_TRUE(h.log().contains("HandleInterstitialLoaded event received"));
    for (const auto& l : h.log().lines()) {
        // The fixture's identifiers begin with "test-" and its AppLovin key is 86 times the letter
        // k, so these two searches cover all of them. A new identifier in TestAdSettings needs the
        // same prefix to be caught.
        EXPECT_EQ(l.text.find("test-"), std::string::npos) << "no identifier is logged: " << l.text;
        EXPECT_EQ(l.text.find(std::string(86, 'k')), std::string::npos);
    }
}

// The adapter keeps its pointer to the destroyed view, so the field alone does not tell whether a
// banner exists. The hub's list does, and it must stay empty after the show call.
TEST(AdMob, AfterDestroyBannerShowBannerTopCreatesNoNewBanner) {
    AdsWorld w;
    AdMobAdapter& a = *AdMobAdapter::instance;
    auto banner = a.bannerView;
    a.DestroyBanner();
    a.ShowBanner_Top();
    EXPECT_EQ(a.bannerView, banner);
    EXPECT_TRUE(w.net().banners().empty());
}

// The first adapter stays registered as the instance. The later one is gone after two frames, so
// only its address is used from then on. The zero load count shows that it left before requesting
// anything; start-up loads do not count, as the fixture cleared them.
TEST(AdMob, ALaterAdapterDestroysItsObjectAndDoesNothingMore) {
    AdsWorld w;
    Object& extra = w.world().create("AnotherAdMob");
    auto& later = extra.add<AdMobAdapter>();
    w.frames(2);
    EXPECT_NE(AdMobAdapter::instance.get(), &later);
    EXPECT_EQ(w.world().find("AnotherAdMob"), nullptr);
    EXPECT_EQ(w.count(AdNetwork::admob, AdKind::interstitial, "load"), 0);
}

TEST(AdIds, ASecondAdIdsInALaterSceneDestroysItselfAndTheFirstStaysRegistered) {
    AdsWorld w;
    AdIds* first = AdIds::_instance.get();
    // The different id "other" would show up below if the later component replaced the first or
    // wrote over its data.
    w.world().register_scene("Later", [](World& world) { world.create("MoreIds").add<AdIds>().EngineAdsId = "other"; });
    w.harness->load("Later");
    w.frames(1);
    EXPECT_EQ(AdIds::_instance.get(), first);
    EXPECT_EQ(AdIds::_instance->EngineAdsId, "test-engine-game");
    EXPECT_EQ(w.world().find("MoreIds"), nullptr);
}

// --- the engine ad network ----------------------------------------------------------------------

TEST(EngineAds, AFinishedVideoPaysNothingAndAFinishedRewardedVideoPaysOnce) {
    // FreeCash at 1 arms a reward. Finishing "video" leaves it armed and the coins at 0; finishing
    // "rewardedVideo" turns it into 1000 coins and sets it back to 0. The same armed reward is
    // carried through both shows, which proves that the placement decides.
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    ASSERT_TRUE(EngineAdsAdapter::_ShowAd(w.world(), "video"));
    // The flag is up while the "video" placement is showing and drops when its result arrives.
    EXPECT_TRUE(EngineAdsAdapter::isNative);
    w.seconds(5.2);
    EXPECT_EQ(w.log_count("The ad was successfully shown."), 1);
    EXPECT_FALSE(EngineAdsAdapter::isNative) << "a finished video clears the flag";
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1) << "the armed reward waits";

    ASSERT_TRUE(EngineAdsAdapter::_ShowAd(w.world(), "rewardedVideo"));
    w.seconds(5.2);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 0);
}

TEST(EngineAds, SkippedAndFailedResultsNeverPay) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    ASSERT_TRUE(EngineAdsAdapter::_ShowAd(w.world(), "rewardedVideo"));
    // Ten frames are far less than the video's length, so closing it now gives a skipped result.
    w.frames(10);
    w.net().close_shown_ad();  // closed before its end
    w.frames(1);
    EXPECT_EQ(w.log_count("The ad was skipped before reaching the end."), 1);
    // The failed result is handed straight to the handler, without a show. After both results
    // FreeCash is still 1, so a later finished video could still pay.
    EngineAdsAdapter::HandleShowResult(w.world(), cb::ads::ShowResult::Failed);
    EXPECT_EQ(w.log_count("The ad failed to be shown."), 1);
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 0);
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
}

// The flag is set from the placement asked for, before it is known whether an ad can be shown. A
// miss brings no result that would clear it, so it stays up until a show for another placement
// sets it to false. It is static, which is why the fixture resets it for each world.
TEST(EngineAds, IsNativeAfterAMissStaysTrueUntilTheNextShowForAnotherPlacement) {
    AdsWorld w;
    w.set_stock(AdNetwork::engine, AdKind::interstitial, AdStock::not_ready);
    w.set_stock(AdNetwork::engine, AdKind::rewarded, AdStock::not_ready);
    EXPECT_FALSE(EngineAdsAdapter::_ShowAd(w.world(), "video"));
    EXPECT_TRUE(EngineAdsAdapter::isNative);
    EXPECT_FALSE(EngineAdsAdapter::_ShowAd(w.world(), "rewardedVideo"));
    EXPECT_FALSE(EngineAdsAdapter::isNative);
    EXPECT_TRUE(w.log().lines().empty()) << "_ShowAd checks readiness first: no warning";
}

// The exception comes out of the readiness check and must not reach the caller: it becomes one log
// line and a false, which callers can treat like any other miss.
TEST(EngineAds, AThrowingNetworkIsCaughtLoggedAndDeclines) {
    AdsWorld w;
    w.set_stock(AdNetwork::engine, AdKind::rewarded, AdStock::throwing);
    EXPECT_FALSE(EngineAdsAdapter::_ShowAd(w.world(), "rewardedVideo"));
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(w.log().lines().size(), 1u);
    EXPECT_EQ(w.log().lines()[0].text, "engine test ad network: IsReady failed (rewarded)");
    EXPECT_FALSE(EngineAdsAdapter::isNative);
}

// The callbacks are held in static fields and are kept after they have run, so later results find
// them again. Each result runs its own callback first and then the common "continue" one. They
// capture the local list by reference and must not run once this test is over; AdsWorld clears
// them when the next world is set up.
TEST(EngineAds, ShowAdLogsAndStoresTheCallbacksAndHandleShowResultRunsThem) {
    AdsWorld w;
    std::vector<std::string> calls;
    EngineAdsAdapter::ShowAd(
        w.world(), "rewardedVideo", [&] { calls.push_back("finished"); }, [&] { calls.push_back("skipped"); },
        [&] { calls.push_back("failed"); }, [&] { calls.push_back("continue"); });
    EXPECT_EQ(w.log_count("Showing ad now..."), 1);
    w.seconds(5.2);
    EXPECT_THAT(calls, ElementsAre("finished", "continue"));
    calls.clear();
    EngineAdsAdapter::HandleShowResult(w.world(), cb::ads::ShowResult::Skipped);
    EngineAdsAdapter::HandleShowResult(w.world(), cb::ads::ShowResult::Failed);
    EXPECT_THAT(calls, ElementsAre("skipped", "continue", "failed", "continue"));
}

// The default placement draws on the interstitial stock just as "video" does, so emptying that one
// kind is enough for both warnings. A call without a placement is reported under the name
// "default".
TEST(EngineAds, ShowAdOfAPlacementThatIsNotReadyWarnsWithItsNameOrDefault) {
    AdsWorld w;
    w.set_stock(AdNetwork::engine, AdKind::interstitial, AdStock::not_ready);
    EngineAdsAdapter::ShowAd(w.world());
    EngineAdsAdapter::ShowAd(w.world(), "video");
    EXPECT_TRUE(w.log().contains(LogLevel::warning, "Unable to show ad. The ad placement zone default is not ready."));
    EXPECT_TRUE(w.log().contains(LogLevel::warning, "Unable to show ad. The ad placement zone video is not ready."));
}

TEST(EngineAds, StartUpInitialisesOnceAndReportsTheTime) {
    Harness h;
    StartAdsScene(h);
    // Covers the initialisation and then the first loads, so the readiness checks below can
    // succeed for both the rewarded and the default placement.
    h.seconds(1.5);
    EXPECT_TRUE(EngineAdsAdapter::isInitialized(h.world()));
    EXPECT_TRUE(h.log().contains("The engine ad network was initialized in 0.1 seconds."));
    EXPECT_TRUE(EngineAdsAdapter::IsReady(h.world(), "rewardedVideo"));
    EXPECT_TRUE(EngineAdsAdapter::IsReady(h.world()));
    // Cleared so that the warning can only come from the later adapter.
    h.log().clear();
    // A later adapter finds the network initialised.
    h.world().create("AnotherEngine").add<EngineAdsAdapter>();
    h.frames(1);
    EXPECT_TRUE(h.log().contains(LogLevel::warning, "already initialized"));
}

// Each case has its own scope, so the first world has ended before the second starts; the
// registrations are process-wide and two worlds would share them.
TEST(EngineAds, StartUpStopsWithoutAGameIdOrOnAnUnsupportedPlatform) {
    {
        Harness h;
        AdsObjectSettings no_game_id = TestAdSettings();
        no_game_id.EngineAdsId.clear();
        StartAdsScene(h, {}, no_game_id);
        h.seconds(1.5);
        EXPECT_TRUE(h.log().contains(LogLevel::error, "a game ID is required"));
        EXPECT_FALSE(EngineAdsAdapter::isInitialized(h.world()));
        // Without initialisation a show declines with false, although the test network has stock.
        EXPECT_FALSE(EngineAdsAdapter::_ShowAd(h.world(), "rewardedVideo"));
    }
    {
        Harness h({.platform = DevicePlatform::desktop});
        StartAdsScene(h);
        // One frame is enough, since the platform is checked as the adapter starts.
        h.frames(1);
        EXPECT_TRUE(h.log().contains(LogLevel::warning, "not supported"));
    }
}

}  // namespace
}  // namespace cb::test
