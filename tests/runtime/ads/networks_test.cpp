// The four test ad networks: inventory, real-time loads and shows, callbacks from the frame
// hook in SDK order, the event hook and the renderer's view.
#include "runtime/ads/networks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ads_admob.h"
#include "platform/ads_applovin.h"
#include "platform/ads_engine.h"
#include "platform/ads_ironsource.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/core/system.h"
#include "support/harness.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

using runtime::AdEvent;
using runtime::AdInventory;
using runtime::AdKind;
using runtime::AdNetwork;
using runtime::AdStock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Installs a hub with the default inventory in the harness's world before each test. The hub is
// looked up again on each use instead of being kept, because some tests install another one
// halfway through.
struct Networks : ::testing::Test {
    Harness h;
    std::vector<std::string> calls;  // callbacks in the order they arrived

    Networks() { runtime::install_ad_network_hub(h.world(), {}); }
    runtime::AdNetworkHub& net() { return *runtime::find_ad_network_hub(h.world()); }
    cb::ads::MobileAds& admob() { return cb::ads::admob(h.world()); }
    // Makes a handler that takes any arguments and ignores them, so the same helper fits events
    // with different signatures. It captures this, so the fixture must outlive the subscriptions.
    auto note(std::string what) {
        return [this, what = std::move(what)](auto&&...) { calls.push_back(what); };
    }
    // Frames until `calls` grows or `limit` frames have run; the frames it took.
    int frames_until_call(int limit) {
        // Compares the number of calls after each frame with the number at the start. The result
        // counts from 1, and -1 means the limit passed without a callback.
        const auto n = calls.size();
        for (int i = 1; i <= limit; ++i) {
            h.frames(1);
            if (calls.size() != n) return i;
        }
        return -1;
    }
};

// --- loads --------------------------------------------------------------------------------------

TEST_F(Networks, ALoadCompletesOneSecondOfRealTimeAfterItIsAskedForEvenWhilePaused) {
    // With a time scale of zero game time stands still, so a load that completes here must be
    // running on real time.
    h.world().set_time_scale(0);
    auto ad = admob().CreateInterstitialAd("unit");
    ad->OnAdLoaded += note("loaded");
    ad->LoadAd(cb::ads::AdRequest::Builder().Build());
    EXPECT_THAT(calls, IsEmpty()) << "never inside the call";
    EXPECT_FALSE(ad->IsLoaded());
    // 60 frames of 16667 us are the first to reach 1 s.
    EXPECT_EQ(frames_until_call(100), 60);
    EXPECT_TRUE(ad->IsLoaded());
    // The optional outcome belongs to shows; a load is logged when it is asked for and carries
    // none.
    EXPECT_EQ(net().events(), (std::vector<AdEvent>{{AdNetwork::admob, AdKind::interstitial, "load", std::nullopt}}));
}

TEST_F(Networks, ANotReadyKindFailsItsLoadsWithNoFillAndAThrowingOneWithAnInternalError) {
    // The stock is set before the loads are asked for. It decides how a load ends, not whether it
    // may be requested: both requests run their second and then fail, in the order they were made.
    net().set_stock(AdNetwork::admob, AdKind::interstitial, AdStock::not_ready);
    net().set_stock(AdNetwork::admob, AdKind::banner, AdStock::throwing);
    auto ad = admob().CreateInterstitialAd("unit");
    auto banner = admob().CreateBannerView("unit", cb::ads::AdSize::Banner, cb::ads::AdPosition::Bottom);
    std::vector<std::string> messages;
    ad->OnAdFailedToLoad += [&](const cb::ads::AdFailedToLoadEventArgs& a) { messages.push_back(a.Message); };
    banner->OnAdFailedToLoad += [&](const cb::ads::AdFailedToLoadEventArgs& a) { messages.push_back(a.Message); };
    ad->LoadAd({});
    banner->LoadAd({});
    h.seconds(1.1);
    EXPECT_THAT(messages, ElementsAre("No fill", "Internal error"));
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(Networks, AKindThatStopsBeingReadyLosesItsAdAndWhenReadyAgainTheNetworkFillsIt) {
    auto ad = admob().CreateInterstitialAd("unit");
    ad->OnAdLoaded += note("loaded");
    ad->LoadAd({});
    h.seconds(1.1);
    ASSERT_TRUE(ad->IsLoaded());
    // Withdrawing the stock takes away an ad that was already loaded. Setting it back does not
    // restore that ad but starts a new load, which is why "loaded" appears twice although LoadAd
    // was called once.
    net().set_ready(AdNetwork::admob, AdKind::interstitial, false);
    EXPECT_FALSE(ad->IsLoaded());
    net().set_ready(AdNetwork::admob, AdKind::interstitial, true);
    EXPECT_FALSE(ad->IsLoaded()) << "it loads anew";
    h.seconds(1.1);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_THAT(calls, ElementsAre("loaded", "loaded"));
}

TEST_F(Networks, InstallingAgainReplacesTheInventory) {
    AdInventory inv;
    inv.set(AdNetwork::engine, AdKind::rewarded, AdStock::throwing);
    inv.close_seconds = 2;
    runtime::install_ad_network_hub(h.world(), inv);
    EXPECT_EQ(net().stock(AdNetwork::engine, AdKind::rewarded), AdStock::throwing);
    EXPECT_EQ(net().inventory().close_seconds, 2);
    int systems = 0;
    // Adds one for each system that is a hub. A total of one shows that the second install took
    // the place of the first instead of running beside it and reporting twice.
    for (const auto& s : runtime::systems(h.world()))
        systems += dynamic_cast<runtime::AdNetworkHub*>(s.get()) != nullptr;
    EXPECT_EQ(systems, 1);
}

// --- AdMob shows ------------------------------------------------------------------------------------

TEST_F(Networks, ARewardedVideoReportsOpenedStartedRewardedClosedAndClosesAfterFiveRealSeconds) {
    auto& video = admob().RewardBasedVideoAdInstance();
    video.OnAdOpening += note("opened");
    video.OnAdStarted += note("started");
    std::string reward;
    video.OnAdRewarded += [&](const cb::ads::Reward& r) {
        reward = r.Type + " " + std::to_string(static_cast<int>(r.Amount));
        calls.push_back("rewarded");
    };
    video.OnAdClosed += note("closed");
    video.LoadAd({}, "unit");
    h.seconds(1.1);
    // Time is stopped after the load, so the whole show runs at scale zero and its five seconds
    // can come only from real time.
    h.world().set_time_scale(0);
    video.Show();
    // The ad is on screen as soon as Show returns, while its callbacks wait for the next frame.
    // Code that reacts to the opening event therefore runs outside the call to Show.
    ASSERT_TRUE(net().shown_ad());
    EXPECT_EQ(net().shown_ad()->network, AdNetwork::admob);
    EXPECT_EQ(net().shown_ad()->kind, AdKind::rewarded);
    EXPECT_THAT(calls, IsEmpty());
    h.frames(1);
    EXPECT_THAT(calls, ElementsAre("opened", "started"));
    h.seconds(4.9);
    EXPECT_TRUE(net().shown_ad());
    // The frame run just before may count towards the five seconds, so the tolerance of 0.02 s is
    // slightly more than one frame of 0.016667 s.
    EXPECT_NEAR(net().shown_ad()->seconds_left, 0.1, 0.02);
    h.seconds(0.1);
    EXPECT_FALSE(net().shown_ad());
    EXPECT_THAT(calls, ElementsAre("opened", "started", "rewarded", "closed"));
    EXPECT_EQ(reward, "Coins 10");
    EXPECT_FALSE(video.IsLoaded()) << "a shown ad is used up";
}

TEST_F(Networks, ClosedEarlyARewardedVideoPaysNothing) {
    auto& video = admob().RewardBasedVideoAdInstance();
    video.OnAdRewarded += note("rewarded");
    video.OnAdClosed += note("closed");
    video.LoadAd({}, "unit");
    h.seconds(1.1);
    // With self-closing off the ad stays up, so the test can close it at 2 s, before its 5 s are
    // over. It reports closed but not rewarded.
    net().set_auto_close(false);
    video.Show();
    h.seconds(2);
    net().close_shown_ad();
    EXPECT_FALSE(net().shown_ad());
    // Closing takes the ad off the screen at once, but its callbacks are delivered by the next
    // frame.
    h.frames(1);
    EXPECT_THAT(calls, ElementsAre("closed"));
}

TEST_F(Networks, WithoutSelfClosingTheAdStaysUntilClosedAndCountsAsWatchedAfterItsTime) {
    net().set_auto_close(false);
    auto& video = admob().RewardBasedVideoAdInstance();
    video.OnAdRewarded += note("rewarded");
    video.LoadAd({}, "unit");
    h.seconds(1.1);
    video.Show();
    h.seconds(30);
    ASSERT_TRUE(net().shown_ad());
    // The remaining time stops at zero instead of going negative. From then on the ad counts as
    // watched, so a manual close pays the reward.
    EXPECT_EQ(net().shown_ad()->seconds_left, 0);
    net().close_shown_ad();
    h.frames(1);
    EXPECT_THAT(calls, ElementsAre("rewarded"));
}

TEST_F(Networks, AShowWithNothingLoadedPutsNothingUp) {
    auto ad = admob().CreateInterstitialAd("unit");
    ad->Show();
    EXPECT_FALSE(net().shown_ad());
    // The refused show is still logged, with false as its outcome, and no callback is involved.
    EXPECT_EQ(net().events(), (std::vector<AdEvent>{{AdNetwork::admob, AdKind::interstitial, "show", false}}));
}

TEST_F(Networks, AShownInterstitialKeepsReportingAfterItsObjectIsDestroyed) {
    auto ad = admob().CreateInterstitialAd("unit");
    ad->OnAdOpening += note("opened");
    ad->OnAdClosed += note("closed");
    ad->LoadAd({});
    h.seconds(1.1);
    ad->Show();
    // Both the ad and the test's last reference to it are gone before the first callback is due.
    // The handlers still run, so the show must keep what it needs apart from this object.
    ad->Destroy();
    ad.reset();
    h.seconds(5.1);
    EXPECT_THAT(calls, ElementsAre("opened", "closed"));
}

TEST_F(Networks, ASecondFullScreenAdWaitsForTheFirst) {
    auto a = admob().CreateInterstitialAd("a");
    auto& video = admob().RewardBasedVideoAdInstance();
    a->OnAdOpening += note("a opened");
    a->OnAdClosed += note("a closed");
    video.OnAdOpening += note("video opened");
    a->LoadAd({});
    video.LoadAd({}, "v");
    h.seconds(1.1);
    a->Show();
    video.Show();
    EXPECT_EQ(net().waiting_ads(), 1u);
    // The first ad closes after 5 s and the waiting one opens in the remaining 0.1 s. The waiting
    // show was accepted, not failed, so its caller gets its callbacks late but in full.
    h.seconds(5.1);
    EXPECT_THAT(calls, ElementsAre("a opened", "a closed", "video opened"));
    EXPECT_EQ(net().shown_ad()->kind, AdKind::rewarded);
}

TEST_F(Networks, TheBannerShowsOnceLoadedWhereItIsPutAndADestroyedOneStaysGone) {
    auto banner = admob().CreateBannerView("unit", cb::ads::AdSize::Banner, cb::ads::AdPosition::Bottom);
    banner->LoadAd({});
    // Hide, move and show all happen while the banner is loading. The last state wins, and it
    // takes effect when the load completes.
    banner->Hide();
    banner->SetPosition(cb::ads::AdPosition::TopRight);
    banner->Show();
    EXPECT_THAT(net().banners(), IsEmpty()) << "still loading";
    h.seconds(1.1);
    ASSERT_EQ(net().banners().size(), 1u);
    EXPECT_EQ(net().banners()[0].position, "top-right");
    // Anchors run from 0 to 1 with y pointing up, so the top right corner is (1, 1).
    EXPECT_EQ(net().banners()[0].anchor.x, 1);
    EXPECT_EQ(net().banners()[0].anchor.y, 1);
    banner->Destroy();
    banner->Show();
    banner->LoadAd({});
    EXPECT_THAT(net().banners(), IsEmpty());
    std::vector<std::string> actions;
    // Writes each event as its action, followed by + for a show that was accepted, - for one that
    // was refused, and nothing where there is no outcome.
    for (const auto& e : net().events()) actions.push_back(e.action + (e.shown ? (*e.shown ? "+" : "-") : ""));
    // The show during loading counts as accepted. Moving the banner is not logged, and neither is
    // the load asked for after Destroy; the show after it is logged as refused.
    EXPECT_THAT(actions, ElementsAre("load", "hide", "show+", "destroy", "show-"));
}

// --- engine ad network --------------------------------------------------------------------------------

TEST_F(Networks, TheEngineNetworkInitialisesThenFillsItsPlacementsAndReportsResults) {
    cb::ads::Advertisement& engine = cb::ads::engine_ads(h.world());
    EXPECT_TRUE(engine.isSupported());
    EXPECT_FALSE(engine.IsReady("video"));
    engine.Initialize("game", true);
    EXPECT_FALSE(engine.isInitialized());
    // Initialisation finishes in a frame, not in the call, and the placements begin to fill after
    // that. Until then a readiness test simply says no.
    h.frames(1);
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_TRUE(net().engine().test_mode());
    // Slightly more than the one-second load, counted from the frame that finished the
    // initialisation.
    h.seconds(1.05);
    EXPECT_TRUE(engine.IsReady("video"));
    EXPECT_TRUE(engine.IsReady());
    EXPECT_TRUE(engine.IsReady("rewardedVideo"));
    EXPECT_FALSE(engine.IsReady("other"));

    std::vector<cb::ads::ShowResult> results;
    cb::ads::ShowOptions options{[&](cb::ads::ShowResult r) { results.push_back(r); }};
    engine.Show("rewardedVideo", options);
    // The showing state is set within the call, as with AdMob, although the result comes through
    // the callback later.
    EXPECT_TRUE(engine.isShowing());
    EXPECT_EQ(net().shown_ad()->placement, "rewardedVideo");
    engine.Show("rewardedVideo", options);  // used up: fails
    h.frames(1);
    // The second show was asked for later but reports first: it fails on the next frame, while the
    // first ad still has its five seconds to run.
    EXPECT_THAT(results, ElementsAre(cb::ads::ShowResult::Failed));
    h.seconds(5.1);
    EXPECT_THAT(results, ElementsAre(cb::ads::ShowResult::Failed, cb::ads::ShowResult::Finished));
    EXPECT_FALSE(engine.isShowing());
    h.seconds(1.1);
    EXPECT_TRUE(engine.IsReady("rewardedVideo")) << "the placement fills again after its show";

    net().set_auto_close(false);
    engine.Show("video", options);
    h.seconds(1);
    net().close_shown_ad();
    h.frames(1);
    // Closed after one second of five, the ad reports Skipped, which is distinct from Failed, the
    // result for an ad that was never put up.
    EXPECT_EQ(results.back(), cb::ads::ShowResult::Skipped);
}

TEST_F(Networks, AThrowingEnginePlacementThrowsFromItsReadinessTestAndShow) {
    cb::ads::Advertisement& engine = cb::ads::engine_ads(h.world());
    engine.Initialize("game", false);
    h.seconds(1.2);
    // Stock is set by kind, and the placement named video belongs to the interstitial kind. The
    // rewarded placement keeps working, as the last check shows.
    net().set_stock(AdNetwork::engine, AdKind::interstitial, AdStock::throwing);
    EXPECT_THROW((void)engine.IsReady("video"), std::runtime_error);
    EXPECT_THROW(engine.Show("video", {}), std::runtime_error);
    EXPECT_NO_THROW((void)engine.IsReady("rewardedVideo"));
}

TEST(EngineNetwork, IsNotSupportedOnADesktop) {
    Harness h({.platform = DevicePlatform::desktop});
    runtime::install_ad_network_hub(h.world(), {});
    EXPECT_FALSE(cb::ads::engine_ads(h.world()).isSupported());
}

// --- AppLovin ---------------------------------------------------------------------------------------

class Listener : public Component, public cb::ads::AppLovinEventListener {
    CB_COMPONENT(Listener)
public:
    // Messages are copied into strings because the handler receives a view, which may not stay
    // valid after the call.
    std::vector<std::string> messages;
    void onAppLovinEventReceived(std::string_view ev) override { messages.emplace_back(ev); }
};

TEST_F(Networks, AppLovinSendsItsMessagesToTheComponentsOfTheNamedObject) {
    AdInventory inv;
    inv.reward_amount = 2.5;
    inv.reward_currency = "Gems";
    // Replaces the fixture's hub before the SDK is used, so the reward below comes from this
    // inventory.
    runtime::install_ad_network_hub(h.world(), inv);
    auto& listener = h.world().create("AppLovinListener").add<Listener>();
    cb::ads::AppLovin& sdk = cb::ads::applovin(h.world());
    sdk.SetSdkKey(std::string(86, 'x'));
    sdk.InitializeSdk();
    // Messages go to the object with this name, so it must match the name the listener's object
    // was created with.
    sdk.SetUnityAdListener("AppLovinListener");
    sdk.PreloadInterstitial();
    sdk.LoadRewardedInterstitial();
    h.seconds(1.1);
    EXPECT_THAT(listener.messages, ElementsAre("LOADEDINTER", "LOADEDREWARDED"));
    // Cleared so that the next comparison covers the show alone and not the load messages.
    listener.messages.clear();
    ASSERT_TRUE(sdk.IsIncentInterstitialReady());
    sdk.ShowRewardedInterstitial();
    EXPECT_THAT(listener.messages, IsEmpty());
    h.seconds(5.1);
    // The reward is sent as one message with the amount and currency from the inventory, separated
    // by bars. It comes after the video has stopped and before the ad is reported hidden.
    EXPECT_THAT(listener.messages, ElementsAre("DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED",
                                               "REWARDAPPROVEDINFO|2.5|Gems", "HIDDENREWARDED"));
    listener.messages.clear();
    // The interstitial loaded at the beginning is still there: showing the rewarded ad did not use
    // it up, because the kinds are stocked separately.
    ASSERT_TRUE(sdk.HasPreloadedInterstitial());
    sdk.ShowInterstitial();
    h.seconds(5.1);
    EXPECT_THAT(listener.messages, ElementsAre("DISPLAYEDINTER", "HIDDENINTER"));
    EXPECT_FALSE(sdk.HasPreloadedInterstitial());
}

TEST_F(Networks, AppLovinClosedEarlySaysSoInsteadOfTheReward) {
    auto& listener = h.world().create("L").add<Listener>();
    cb::ads::AppLovin& sdk = cb::ads::applovin(h.world());
    sdk.SetUnityAdListener("L");
    sdk.LoadRewardedInterstitial();
    h.seconds(1.1);
    listener.messages.clear();
    net().set_auto_close(false);
    sdk.ShowRewardedInterstitial();
    h.frames(3);
    net().close_shown_ad();
    h.frames(1);
    // The early close puts USERCLOSEDEARLY where the reward message would be; the messages around
    // it are the same as after a full view.
    EXPECT_THAT(listener.messages,
                ElementsAre("DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED", "USERCLOSEDEARLY", "HIDDENREWARDED"));
}

TEST_F(Networks, AppLovinThrowsFromItsReadyTestsAndShowsWhenThrowing) {
    cb::ads::AppLovin& sdk = cb::ads::applovin(h.world());
    for (AdKind k : runtime::kAdKinds) net().set_stock(AdNetwork::applovin, k, AdStock::throwing);
    EXPECT_THROW((void)sdk.HasPreloadedInterstitial(), std::runtime_error);
    EXPECT_THROW(sdk.ShowInterstitial(), std::runtime_error);
    EXPECT_THROW((void)sdk.IsIncentInterstitialReady(), std::runtime_error);
    EXPECT_THROW(sdk.ShowRewardedInterstitial(), std::runtime_error);
    EXPECT_THROW(sdk.ShowAd(cb::ads::AppLovin::AD_POSITION_CENTER, cb::ads::AppLovin::AD_POSITION_BOTTOM),
                 std::runtime_error);
    // The throwing state affects the readiness tests and the shows. Asking for a load stays quiet,
    // so a caller has to guard the former and not the latter.
    EXPECT_NO_THROW(sdk.PreloadInterstitial());
}

TEST_F(Networks, TheAppLovinBannerShowsWhereItIsPlaced) {
    cb::ads::AppLovin& sdk = cb::ads::applovin(h.world());
    // No load is asked for and no frame is run: this banner is listed as soon as ShowAd returns,
    // unlike the AdMob one.
    sdk.ShowAd(cb::ads::AppLovin::AD_POSITION_CENTER, cb::ads::AppLovin::AD_POSITION_BOTTOM);
    ASSERT_EQ(net().banners().size(), 1u);
    EXPECT_EQ(net().banners()[0].network, AdNetwork::applovin);
    EXPECT_EQ(net().banners()[0].position, "center,bottom");
    // Centre is 0.5 across and bottom is 0 up, on the same scale as the AdMob banner's anchor.
    EXPECT_EQ(net().banners()[0].anchor.x, 0.5f);
    EXPECT_EQ(net().banners()[0].anchor.y, 0.0f);
    sdk.HideAd();
    EXPECT_THAT(net().banners(), IsEmpty());
}

// --- IronSource -------------------------------------------------------------------------------------

TEST_F(Networks, IronSourceRaisesItsEventsInOrderAndRefillsRewardedVideosByItself) {
    cb::ads::IronSource& sdk = cb::ads::ironsource(h.world());
    auto& ev = sdk.Events();
    ev.onInterstitialAdReadyEvent += note("interstitial ready");
    ev.onInterstitialAdOpenedEvent += note("interstitial opened");
    ev.onInterstitialAdShowSucceededEvent += note("interstitial show succeeded");
    ev.onInterstitialAdClosedEvent += note("interstitial closed");
    ev.onRewardedVideoAdOpenedEvent += note("video opened");
    ev.onRewardedVideoAdStartedEvent += note("video started");
    ev.onRewardedVideoAdEndedEvent += note("video ended");
    std::string reward;
    ev.onRewardedVideoAdRewardedEvent += [&](const cb::ads::IronSourcePlacement& p) {
        reward = p.getRewardName() + " " + std::to_string(p.getRewardAmount());
        calls.push_back("video rewarded");
    };
    ev.onRewardedVideoAdClosedEvent += note("video closed");
    EXPECT_FALSE(sdk.Agent().isRewardedVideoAvailable());
    // This call alone starts filling the rewarded videos; no load is asked for them anywhere in
    // the test. The interstitial needs the explicit request on the next line.
    sdk.Agent().init("key");
    sdk.Agent().loadInterstitial();
    h.seconds(1.1);
    EXPECT_TRUE(sdk.Agent().isRewardedVideoAvailable());
    EXPECT_TRUE(sdk.Agent().isInterstitialReady());
    sdk.Agent().showInterstitial();
    // Long enough for the interstitial to close, so the video does not have to wait behind it and
    // the two sequences do not mix.
    h.seconds(5.1);
    sdk.Agent().showRewardedVideo();
    h.seconds(5.1);
    EXPECT_THAT(calls, ElementsAre("interstitial ready", "interstitial opened", "interstitial show succeeded",
                                   "interstitial closed", "video opened", "video started", "video ended",
                                   "video rewarded", "video closed"));
    EXPECT_EQ(reward, "Coins 10");
    // The video is used up by its show, but a second later another is there without any request.
    EXPECT_FALSE(sdk.Agent().isRewardedVideoAvailable());
    h.seconds(1.1);
    EXPECT_TRUE(sdk.Agent().isRewardedVideoAvailable());
}

TEST_F(Networks, IronSourceReportsFailedLoadsAndShowsWithCodes) {
    cb::ads::IronSource& sdk = cb::ads::ironsource(h.world());
    std::vector<std::string> errors;
    // One handler serves three events, so the list also keeps the order in which the failures
    // arrived: the load first, then the two shows as they were asked for.
    auto record = [&](const cb::ads::IronSourceError& e) {
        errors.push_back(std::to_string(e.getCode()) + " " + e.getDescription());
    };
    sdk.Events().onInterstitialAdLoadFailedEvent += record;
    sdk.Events().onInterstitialAdShowFailedEvent += record;
    sdk.Events().onRewardedVideoAdShowFailedEvent += record;
    net().set_stock(AdNetwork::ironsource, AdKind::interstitial, AdStock::not_ready);
    sdk.Agent().loadInterstitial();
    h.seconds(1.1);
    sdk.Agent().showInterstitial();
    // The agent was not initialised here, so no rewarded video has been loaded and the show fails
    // like that of the interstitial. Both give code 509, and the description tells a failed show
    // from a failed load.
    sdk.Agent().showRewardedVideo();
    h.frames(1);
    EXPECT_THAT(errors,
                ElementsAre("509 No ads to show", "509 Show Fail - No ads to show", "509 Show Fail - No ads to show"));
}

// --- the event hook and a world without networks --------------------------------------------------

TEST_F(Networks, ListenersHearEveryLoadShowHideAndDestroyAsItIsAsked) {
    std::vector<AdEvent> heard;
    net().add_listener([&](const AdEvent& e) { heard.push_back(e); });
    auto ad = admob().CreateInterstitialAd("unit");
    ad->LoadAd({});
    h.seconds(1.1);
    ad->Show();
    ad->Destroy();
    // No banner is up, yet the request is logged: the hook records what was asked for, not just
    // what had an effect.
    cb::ads::applovin(h.world()).HideAd();
    EXPECT_EQ(heard, (std::vector<AdEvent>{{AdNetwork::admob, AdKind::interstitial, "load", std::nullopt},
                                           {AdNetwork::admob, AdKind::interstitial, "show", true},
                                           {AdNetwork::admob, AdKind::interstitial, "destroy", std::nullopt},
                                           {AdNetwork::applovin, AdKind::banner, "hide", std::nullopt}}));
    // The listener was added before the first request, so it must have heard exactly what the
    // hub's own log holds.
    EXPECT_EQ(heard, net().events());
}

TEST(DetachedNetworks, AWorldWithoutNetworksLogsOnceAndNothingIsEverReady) {
    // Declared before the world, which is given a pointer to it and must not outlive it.
    TestLog log;
    World world{Services{.log = &log}};  // a bare world: no engine, so no networks attached
    ASSERT_EQ(runtime::find_ad_network_hub(world), nullptr);
    // The SDK entry points still return usable objects without a hub, so game code needs no check
    // of its own before calling them.
    auto ad = cb::ads::admob(world).CreateInterstitialAd("unit");
    ad->LoadAd({});
    auto& video = cb::ads::admob(world).RewardBasedVideoAdInstance();
    video.LoadAd({}, "unit");
    auto banner = cb::ads::admob(world).CreateBannerView("u", cb::ads::AdSize::Banner, cb::ads::AdPosition::Top);
    banner->LoadAd({});
    banner->Show();
    cb::ads::engine_ads(world).Initialize("game", false);
    cb::ads::applovin(world).PreloadInterstitial();
    cb::ads::ironsource(world).Agent().init("key");
    cb::ads::ironsource(world).Agent().loadInterstitial();
    // 120 frames of 16667 us make about two seconds, twice the default load time, so a load that
    // was going to complete would have done so.
    for (int i = 0; i < 120; ++i) world.step_frame(16667);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_FALSE(cb::ads::engine_ads(world).IsReady("video"));
    EXPECT_FALSE(cb::ads::applovin(world).HasPreloadedInterstitial());
    EXPECT_FALSE(cb::ads::ironsource(world).Agent().isInterstitialReady());
    EXPECT_FALSE(cb::ads::ironsource(world).Agent().isRewardedVideoAvailable());
    ad->Show();
    video.Show();
    // All four networks and many separate calls share a single warning, so a world without a hub
    // does not fill the log.
    EXPECT_EQ(log.count(LogLevel::warning), 1);
    EXPECT_TRUE(log.contains("No ad networks are attached"));
}

}  // namespace
}  // namespace cb::test
