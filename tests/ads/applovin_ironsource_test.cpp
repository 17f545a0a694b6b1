// the AppLovin and IronSource adapters.
#include "ads_fixture.h"

namespace cb::test {
namespace {

using ::testing::ElementsAre;

// The text of every logged line, of any level, in order since the log was last cleared. Comparing
// the whole list also catches extra lines, which log_count would miss.
std::vector<std::string> Lines(AdsWorld& w) {
    std::vector<std::string> out;
    for (const auto& l : w.log().lines()) out.push_back(l.text);
    return out;
}

// --- AppLovin -------------------------------------------------------------------------------------

TEST(AppLovin, ARewardMessageWithReachabilityPaysOnceAndRequestsANewRewardedAd) {
    // The message holds a tag, an amount and a currency, separated by bars. The raw line is logged
    // first, then the parsed one. The amount is only written to the log: the armed FreeCash pays
    // 1000 coins, not 10.
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|Coins");
    EXPECT_THAT(Lines(w), ElementsAre("REWARDAPPROVEDINFO|10|Coins", "Rewarded 10 Coins"));
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
    EXPECT_EQ(w.count(AdNetwork::applovin, AdKind::rewarded, "load"), 1);
}

// The amount is parsed as a number and written again, so 2.50 becomes 2.5 and 10.0 becomes 10. A
// fourth field is ignored.
TEST(AppLovin, TheAmountIsWrittenInDefaultDecimalForm) {
    AdsWorld w;
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|2.50|gems");
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10.0|Coins|extra");
    EXPECT_THAT(Lines(w), ElementsAre("REWARDAPPROVEDINFO|2.50|gems", "Rewarded 2.5 gems",
                                      "REWARDAPPROVEDINFO|10.0|Coins|extra", "Rewarded 10 Coins"));
}

// Two messages are held back for different reasons, the first for lack of a network and the second
// for lack of the tag. FreeCash stays at 1 through both, so the last message, the same text as the
// first, can pay and shows that only reachability had stopped it.
TEST(AppLovin, ARewardMessageIsOnlyLoggedWithoutReachabilityOrWithoutTheTag) {
    AdsWorld w({.network = Reachability::none});
    w.prefs().set_int("FreeCash", 1);
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|Coins");
    w.harness->device().set_reachability(Reachability::carrier_data);
    ApplovinController::instance->onAppLovinEventReceived("HIDDENREWARDED");
    EXPECT_THAT(Lines(w), ElementsAre("REWARDAPPROVEDINFO|10|Coins", "HIDDENREWARDED"));
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
    EXPECT_TRUE(w.net().events().empty()) << "no new rewarded ad requested";
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|Coins");
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000) << "carrier data is reachability";
}

// The device is reachable here, so the fields alone decide. The four messages lack the currency,
// lack both fields, have a word for the amount and have an empty amount. Each must stop before the
// reward and before the new request, leaving FreeCash armed and the event list empty.
TEST(AppLovin, ARewardMessageWithTooFewFieldsOrNoNumberEndsAfterTheRawLine) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    for (const char* ev :
         {"REWARDAPPROVEDINFO|10", "REWARDAPPROVEDINFO", "REWARDAPPROVEDINFO|ten|Coins", "REWARDAPPROVEDINFO||Coins"})
        ApplovinController::instance->onAppLovinEventReceived(ev);
    EXPECT_THAT(Lines(w), ElementsAre("REWARDAPPROVEDINFO|10", "REWARDAPPROVEDINFO", "REWARDAPPROVEDINFO|ten|Coins",
                                      "REWARDAPPROVEDINFO||Coins"));
    EXPECT_EQ(w.prefs().get_int("FreeCash"), 1);
    EXPECT_TRUE(w.net().events().empty());
}

// Runs the whole path through the SDK instead of calling the handler by hand. The first frame
// brings the opening messages, and 5.1 seconds take the video to its end, where the reward comes
// before the ad is hidden.
TEST(AppLovin, TheSdkDeliversItsMessagesToTheListenerObject) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    ASSERT_TRUE(ApplovinController::instance->_ShowRewardedInterstitial());
    w.frames(1);
    EXPECT_THAT(Lines(w), ElementsAre("DISPLAYEDREWARDED", "VIDEOBEGAN"));
    w.log().clear();
    w.seconds(5.1);
    EXPECT_THAT(Lines(w),
                ElementsAre("VIDEOSTOPPED", "REWARDAPPROVEDINFO|10|Coins", "Rewarded 10 Coins", "HIDDENREWARDED"));
    w.log().clear();
    // The load was asked for near the end of the video, so its message falls into this later step
    // and not into the list above.
    w.seconds(1.1);  // the rewarded ad requested after the reward
    EXPECT_THAT(Lines(w), ElementsAre("LOADEDREWARDED"));
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000);
}

// Shows and misses take turns: a show leaves nothing in stock and asks for nothing, the next
// attempt fails and makes the request, and the one after it succeeds. The load count goes from 0
// to 1 on the miss.
TEST(AppLovin, AnInterstitialMissRequestsOneAndAShowRequestsNothing) {
    AdsWorld w;
    ApplovinController& a = *ApplovinController::instance;
    EXPECT_TRUE(a._ShowInterstitial());
    EXPECT_EQ(w.count(AdNetwork::applovin, AdKind::interstitial, "load"), 0);
    // More than a load needs, so the miss below means that no load was asked for, not that one was
    // still running.
    w.seconds(1.2);
    EXPECT_FALSE(a._ShowInterstitial()) << "nothing loads after a show";
    EXPECT_EQ(w.count(AdNetwork::applovin, AdKind::interstitial, "load"), 1);
    w.seconds(1.2);
    EXPECT_TRUE(a._ShowInterstitial());
}

// The flag goes up with the request made by a miss and comes down at the next successful show. The
// miss itself writes nothing to the log.
TEST(AppLovin, ARewardedMissSetsThePreloadingFlagAndRequestsOne) {
    AdsWorld w;
    ApplovinController& a = *ApplovinController::instance;
    w.set_stock(AdNetwork::applovin, AdKind::rewarded, AdStock::not_ready);
    w.net().clear_events();
    EXPECT_FALSE(a._ShowRewardedInterstitial());
    EXPECT_TRUE(a.IsPreloadingRewardedVideo);
    EXPECT_EQ(w.count(AdNetwork::applovin, AdKind::rewarded, "load"), 1);
    EXPECT_TRUE(w.log().lines().empty());
    // Restocked before the pending load completes, so the request made by the miss is the one that
    // brings the ad.
    w.set_stock(AdNetwork::applovin, AdKind::rewarded, AdStock::ready);
    w.seconds(1.2);
    EXPECT_TRUE(a._ShowRewardedInterstitial());
    EXPECT_FALSE(a.IsPreloadingRewardedVideo);
}

// Both exceptions come from the readiness checks, before any show is tried. Each adapter method
// turns its own into one line and a false.
TEST(AppLovin, AThrowingSdkIsCaughtLoggedAndDeclines) {
    AdsWorld w;
    w.set_stock(AdNetwork::applovin, AdKind::interstitial, AdStock::throwing);
    w.set_stock(AdNetwork::applovin, AdKind::rewarded, AdStock::throwing);
    EXPECT_FALSE(ApplovinController::instance->_ShowInterstitial());
    EXPECT_FALSE(ApplovinController::instance->_ShowRewardedInterstitial());
    EXPECT_THAT(Lines(w), ElementsAre("AppLovin test SDK: HasPreloadedInterstitial failed",
                                      "AppLovin test SDK: IsIncentInterstitialReady failed"));
}

// No events are cleared here, since the loads asked for at start are what is counted.
TEST(AppLovin, StartUpInitialisesTheSdkWithTheKeyAndPreloadsBothKinds) {
    Harness h;
    StartAdsScene(h);
    h.frames(1);
    auto& net = *runtime::find_ad_network_hub(h.world());
    EXPECT_TRUE(net.applovin().initialized());
    EXPECT_TRUE(net.applovin().has_sdk_key());
    EXPECT_EQ(net.applovin().listener(), "AdsLoader");
    EXPECT_EQ(net.applovin().user_name(), "demo_user");
    int loads = 0;
    // Filtered by network and action but not by kind, so the expected 2 is the sum over
    // interstitial and rewarded loads.
    for (const auto& e : net.events()) loads += e.network == AdNetwork::applovin && e.action == "load";
    EXPECT_EQ(loads, 2);
}

// --- IronSource -------------------------------------------------------------------------------------

TEST(IronSource, TheInterstitialIsRequestedAgainAfterAShowAndAfterAMiss) {
    // The count adds up over both calls: one load after the show, a second after the miss.
    // AppLovin differs, as its interstitial is requested after a miss only.
    AdsWorld w;
    IronS_Manager& m = *IronS_Manager::instance;
    EXPECT_TRUE(m._showInterstitialAd());
    EXPECT_EQ(w.count(AdNetwork::ironsource, AdKind::interstitial, "load"), 1);
    w.set_stock(AdNetwork::ironsource, AdKind::interstitial, AdStock::not_ready);
    EXPECT_FALSE(m._showInterstitialAd());
    EXPECT_EQ(w.count(AdNetwork::ironsource, AdKind::interstitial, "load"), 2);
}

// In contrast to the AppLovin adapter, a rewarded miss here asks for nothing. The events are
// cleared after the stock change, so an empty list speaks for the call alone.
TEST(IronSource, NoRewardedVideoMeansFalseAndNoRequest) {
    AdsWorld w;
    w.set_stock(AdNetwork::ironsource, AdKind::rewarded, AdStock::not_ready);
    w.net().clear_events();
    EXPECT_FALSE(IronS_Manager::instance->_showRewardedVideoAd());
    EXPECT_TRUE(w.net().events().empty());
}

// The full lists fix both the order and the absence of other lines. The rewarded event leaves no
// line, so the payment can be seen only in TotalCoins.
TEST(IronSource, EveryLineStartsWithTheTagAndTheEventsComeInOrder) {
    AdsWorld w;
    w.prefs().set_int("FreeCash", 1);
    ASSERT_TRUE(IronS_Manager::instance->_showRewardedVideoAd());
    w.seconds(5.1);
    EXPECT_THAT(
        Lines(w),
        ElementsAre("unity-script: I got RewardedVideoAdOpenedEvent", "unity-script: I got RewardedVideoAdStartedEvent",
                    "unity-script: I got RewardedVideoAdEndedEvent", "unity-script: I got RewardedVideoAdClosedEvent"));
    EXPECT_EQ(w.prefs().get_int("TotalCoins"), 1000) << "the rewarded event pays, without a line";
    w.log().clear();
    ASSERT_TRUE(IronS_Manager::instance->_showInterstitialAd());
    w.seconds(5.1);
    // The Ready line belongs to the next interstitial, requested at the show and loaded while the
    // current one is still up; that is why it comes before Closed.
    EXPECT_THAT(Lines(w), ElementsAre("unity-script: I got InterstitialAdOpenedEvent",
                                      "unity-script: I got InterstitialAdShowSucceededEvent",
                                      "unity-script: I got InterstitialAdReadyEvent",
                                      "unity-script: I got InterstitialAdClosedEvent"));
}

// The handlers are called directly with made-up errors, so the text is checked apart from any load
// or show. The blanks differ on purpose of the check: "code: 509" for a failed load, but "code :
// 520", with two blanks, for a failed show. The click line takes the reward's name, Coins, and not
// the placement's name or the amount.
TEST(IronSource, ErrorLinesCarryCodeAndDescriptionWithTheirBlanks) {
    AdsWorld w;
    IronS_Manager& m = *IronS_Manager::instance;
    m.InterstitialAdLoadFailedEvent(cb::ads::IronSourceError(509, "No ads to show"));
    m.InterstitialAdShowFailedEvent(cb::ads::IronSourceError(520, "Show failed"));
    m.RewardedVideoAdShowFailedEvent(cb::ads::IronSourceError(1, "x"));
    m.RewardedVideoAdClickedEvent(cb::ads::IronSourcePlacement("DefaultRewardedVideo", "Coins", 10));
    EXPECT_THAT(
        Lines(w),
        ElementsAre("unity-script: I got InterstitialAdLoadFailedEvent, code: 509, description : No ads to show",
                    "unity-script: I got InterstitialAdShowFailedEvent, code :  520, description : Show failed",
                    "unity-script: I got RewardedVideoAdShowFailedEvent, code :  1, description : x",
                    "unity-script: I got RewardedVideoAdClickedEvent, name = Coins"));
}

TEST(IronSource, AFailedLoadIsOnlyLogged) {
    AdsWorld w;
    w.set_stock(AdNetwork::ironsource, AdKind::interstitial, AdStock::not_ready);
    IronS_Manager::instance->LoadInterstitial();
    w.seconds(1.1);
    EXPECT_THAT(
        Lines(w),
        ElementsAre("unity-script: I got InterstitialAdLoadFailedEvent, code: 509, description : No ads to show"));
    // Several load times pass with the stock still empty; a retry would raise the count above 1.
    w.seconds(3);
    EXPECT_EQ(w.count(AdNetwork::ironsource, AdKind::interstitial, "load"), 1) << "nothing retried";
}

// One subscriber to the rewarded event means one payment handler per manager. The last checks show
// that the app's pause and resume are both passed on to the SDK.
TEST(IronSource, StartUpConfiguresInitialisesWithTheKeyAndLogsTheAdvertiserId) {
    Harness h;
    StartAdsScene(h);
    h.frames(1);
    auto& net = *runtime::find_ad_network_hub(h.world());
    EXPECT_TRUE(net.ironsource().client_side_callbacks());
    EXPECT_TRUE(net.ironsource().integration_validated());
    EXPECT_TRUE(net.ironsource().initialized());
    EXPECT_TRUE(h.log().contains("unity-script: IronSource.Agent.getAdvertiserId : "));
    EXPECT_EQ(net.ironsource().Events().onRewardedVideoAdRewardedEvent.subscribers(), 1u);
    h.world().send_app_pause(true);
    EXPECT_TRUE(net.ironsource().paused());
    h.world().send_app_pause(false);
    EXPECT_FALSE(net.ironsource().paused());
}

// Unlike a later AdMobAdapter, the second manager keeps its object and adds its own handlers to
// the events they share. From then on each event is handled once per manager.
TEST(IronSource, ALaterManagerIsNeitherRegisteredNorDestroyedAndSubscribesAgain) {
    AdsWorld w;
    IronS_Manager* first = IronS_Manager::instance.get();
    w.world().create("Second").add<IronS_Manager>();
    w.frames(1);  // it starts; its interstitial request finds one loaded: two handlers, two lines
    EXPECT_EQ(IronS_Manager::instance.get(), first);
    EXPECT_NE(w.world().find("Second"), nullptr);
    EXPECT_EQ(w.net().ironsource().Events().onInterstitialAdReadyEvent.subscribers(), 2u);
    EXPECT_EQ(w.log_count("unity-script: I got InterstitialAdReadyEvent"), 2);
}

}  // namespace
}  // namespace cb::test
