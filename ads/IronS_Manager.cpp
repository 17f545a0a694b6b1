/*
 * Runs the IronSource network: starts it, requests interstitials and passes earned rewards on.
 * on_wake() registers the first manager; on_start() initializes the SDK, attaches the event
 * handlers and requests the first interstitial. The show methods only ask the SDK to show an ad,
 * and what becomes of it arrives as events. The handlers just log, except the rewarded one, which
 * calls OnRewardedComplete.
 */
#include "ads/IronS_Manager.h"

#include <string>

#include "ads/AdIds.h"
#include "ads/OnRewardedComplete.h"
#include "platform/log.h"

namespace {
// Wraps a member function as an event callback. The argument types are deduced from the member
// pointer, so one template serves handlers that take nothing, an error or a placement. The lambda
// holds a Ref instead of a raw pointer and checks it on each event, so an event is dropped when
// the Ref no longer yields a manager.
template <class... A>
auto Handler(IronS_Manager* manager, void (IronS_Manager::*fn)(A...)) {
    cb::Ref<IronS_Manager> self(manager);
    return [self, fn](A... args) {
        if (IronS_Manager* m = self.get()) (m->*fn)(args...);
    };
}

// Code 7 with the description "no fill" gives "7, description : no fill".
std::string ErrorText(const cb::ads::IronSourceError& error) {
    return std::to_string(error.getCode()) + ", description : " + error.getDescription();
}
}  // namespace

void IronS_Manager::on_wake() {
    // First come: a later one is neither registered nor destroyed.
    if (!instance) instance = this;
}

void IronS_Manager::on_start() {
    cb::ads::IronSource& sdk = cb::ads::ironsource(world());
    sdk.Config().setClientSideCallbacks(true);
    Log("IronSource.Agent.getAdvertiserId : " + sdk.Agent().getAdvertiserId());
    sdk.Agent().validateIntegration();
    AdIds* ids = AdIds::_instance.get();
    // Without an AdIds the key passed is an empty string, and start-up still goes on to attach the
    // handlers and request an interstitial.
    sdk.Agent().init(ids ? ids->IronSourceAdId : std::string());

    cb::ads::IronSourceEvents& ev = sdk.Events();
    ev.onInterstitialAdReadyEvent += Handler(this, &IronS_Manager::InterstitialAdReadyEvent);
    ev.onInterstitialAdLoadFailedEvent += Handler(this, &IronS_Manager::InterstitialAdLoadFailedEvent);
    ev.onInterstitialAdShowSucceededEvent += Handler(this, &IronS_Manager::InterstitialAdShowSucceededEvent);
    ev.onInterstitialAdShowFailedEvent += Handler(this, &IronS_Manager::InterstitialAdShowFailedEvent);
    ev.onInterstitialAdClickedEvent += Handler(this, &IronS_Manager::InterstitialAdClickedEvent);
    ev.onInterstitialAdOpenedEvent += Handler(this, &IronS_Manager::InterstitialAdOpenedEvent);
    ev.onInterstitialAdClosedEvent += Handler(this, &IronS_Manager::InterstitialAdClosedEvent);
    ev.onRewardedVideoAdOpenedEvent += Handler(this, &IronS_Manager::RewardedVideoAdOpenedEvent);
    ev.onRewardedVideoAdClosedEvent += Handler(this, &IronS_Manager::RewardedVideoAdClosedEvent);
    ev.onRewardedVideoAdStartedEvent += Handler(this, &IronS_Manager::RewardedVideoAdStartedEvent);
    ev.onRewardedVideoAdEndedEvent += Handler(this, &IronS_Manager::RewardedVideoAdEndedEvent);
    ev.onRewardedVideoAdRewardedEvent += Handler(this, &IronS_Manager::RewardedVideoAdRewardedEvent);
    ev.onRewardedVideoAdShowFailedEvent += Handler(this, &IronS_Manager::RewardedVideoAdShowFailedEvent);
    ev.onRewardedVideoAdClickedEvent += Handler(this, &IronS_Manager::RewardedVideoAdClickedEvent);

    // Comes after the subscriptions, so that the ready or load-failed event of this first request
    // finds its handler.
    LoadInterstitial();
}

void IronS_Manager::on_app_pause(bool paused) { cb::ads::ironsource(world()).Agent().onApplicationPause(paused); }

void IronS_Manager::Log(std::string_view text) {
    std::string line(kLogTag);
    line += ": ";
    line += text;
    world().log().info(line);
}

void IronS_Manager::LoadInterstitial() { cb::ads::ironsource(world()).Agent().loadInterstitial(); }

// Requests another interstitial on both paths: after a show to replace the one used, and when none
// was ready so that a later call may find one. True means that a show was asked for, not that it
// succeeded; that is told by the show-succeeded and show-failed events.
bool IronS_Manager::_showInterstitialAd() {
    cb::ads::IronSourceAgent& agent = cb::ads::ironsource(world()).Agent();
    if (agent.isInterstitialReady()) {
        agent.showInterstitial();
        LoadInterstitial();
        return true;
    }
    LoadInterstitial();
    return false;
}

// Makes no load request, unlike the interstitial path. True does not mean that a reward was paid:
// that waits for RewardedVideoAdRewardedEvent().
bool IronS_Manager::_showRewardedVideoAd() {
    cb::ads::IronSourceAgent& agent = cb::ads::ironsource(world()).Agent();
    if (agent.isRewardedVideoAvailable()) {
        agent.showRewardedVideo();
        return true;
    }
    return false;
}

// Takes the same steps as _showInterstitialAd() but returns nothing; this is the form listed in
// operations().
void IronS_Manager::ShowIronSourceInterstitial() {
    cb::ads::IronSourceAgent& agent = cb::ads::ironsource(world()).Agent();
    if (agent.isInterstitialReady()) agent.showInterstitial();
    LoadInterstitial();
}

void IronS_Manager::ShowIronSourceRewardedVideo() {
    cb::ads::IronSourceAgent& agent = cb::ads::ironsource(world()).Agent();
    if (agent.isRewardedVideoAvailable()) agent.showRewardedVideo();
}

// Events ---------------------------------------------------------------------------------------

void IronS_Manager::InterstitialAdReadyEvent() { Log("I got InterstitialAdReadyEvent"); }
void IronS_Manager::InterstitialAdLoadFailedEvent(const cb::ads::IronSourceError& error) {
    Log("I got InterstitialAdLoadFailedEvent, code: " + ErrorText(error));
}
void IronS_Manager::InterstitialAdShowSucceededEvent() { Log("I got InterstitialAdShowSucceededEvent"); }
void IronS_Manager::InterstitialAdShowFailedEvent(const cb::ads::IronSourceError& error) {
    Log("I got InterstitialAdShowFailedEvent, code :  " + ErrorText(error));
}
void IronS_Manager::InterstitialAdClickedEvent() { Log("I got InterstitialAdClickedEvent"); }
void IronS_Manager::InterstitialAdOpenedEvent() { Log("I got InterstitialAdOpenedEvent"); }
void IronS_Manager::InterstitialAdClosedEvent() { Log("I got InterstitialAdClosedEvent"); }
void IronS_Manager::RewardedVideoAdOpenedEvent() { Log("I got RewardedVideoAdOpenedEvent"); }
void IronS_Manager::RewardedVideoAdClosedEvent() { Log("I got RewardedVideoAdClosedEvent"); }
void IronS_Manager::RewardedVideoAdStartedEvent() { Log("I got RewardedVideoAdStartedEvent"); }
void IronS_Manager::RewardedVideoAdEndedEvent() { Log("I got RewardedVideoAdEndedEvent"); }
// Pays on the reward event, not when the video ends or closes. The placement is ignored: the sink
// sets the amount and pays only while FreeCash is 1, so a repeated event pays nothing until the
// flag is armed again.
void IronS_Manager::RewardedVideoAdRewardedEvent(const cb::ads::IronSourcePlacement&) {
    OnRewardedComplete::GiveRewardOfInstance(world());
}
void IronS_Manager::RewardedVideoAdShowFailedEvent(const cb::ads::IronSourceError& error) {
    Log("I got RewardedVideoAdShowFailedEvent, code :  " + ErrorText(error));
}
void IronS_Manager::RewardedVideoAdClickedEvent(const cb::ads::IronSourcePlacement& placement) {
    Log("I got RewardedVideoAdClickedEvent, name = " + placement.getRewardName());
}

// Built on the first call and shared by all managers. The strings are separate from the C++
// identifiers, so renaming a method does not change the name it is listed under.
const cb::OperationTable& IronS_Manager::operations() const {
    static const cb::OperationTable table{
        cb::op("LoadInterstitial", &IronS_Manager::LoadInterstitial),
        cb::op("ShowIronSourceInterstitial", &IronS_Manager::ShowIronSourceInterstitial),
        cb::op("ShowIronSourceRewardedVideo", &IronS_Manager::ShowIronSourceRewardedVideo),
    };
    return table;
}
