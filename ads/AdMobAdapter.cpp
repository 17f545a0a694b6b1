/*
 * Drives the AdMob SDK for one registered adapter: on_start initializes it, hooks up the events
 * and begins the first loads, and later calls show or replace what was loaded. The show calls
 * return a bool that tells AdsLoader whether to go on to the next network. SDK events come back
 * through Handler into the Handle methods, which log them; the rewarded event also goes on to
 * OnRewardedComplete. Ad objects are null until on_start has run, so the calls check for that.
 */
#include "ads/AdMobAdapter.h"

#include <string>

#include "ads/AdIds.h"
#include "ads/OnRewardedComplete.h"
#include "ads/ad_text.h"
#include "platform/log.h"

namespace {
// A handler that reaches the adapter only while it lives.
template <class... A>
auto Handler(AdMobAdapter* adapter, void (AdMobAdapter::*fn)(A...)) {
    // The lambda holds a Ref instead of a raw pointer because the SDK objects keep their handlers,
    // and the shared rewarded video is not owned by the adapter. A is deduced from the method, so
    // a const reference parameter stays a reference in the lambda.
    cb::Ref<AdMobAdapter> self(adapter);
    return [self, fn](A... args) {
        if (AdMobAdapter* a = self.get()) (a->*fn)(args...);
    };
}

const std::string& IdOr(const std::string AdIds::*field) {
    // Static, because the function returns a reference that must stay valid after the call when no
    // AdIds is registered.
    static const std::string none;
    AdIds* ids = AdIds::_instance.get();
    return ids ? ids->*field : none;
}
}  // namespace

void AdMobAdapter::on_start() {
    // A later copy returns before it touches the SDK; otherwise it would add a second set of
    // handlers to the shared rewarded video.
    if (!cb::register_first(instance, this)) {
        world().destroy(object());
        return;
    }
    cb::ads::MobileAds& sdk = cb::ads::admob(world());
    sdk.Initialize(IdOr(&AdIds::AdmobAppId));

    request_reward = cb::ads::AdRequest::Builder().Build();
    request_Inter = cb::ads::AdRequest::Builder().Build();
    request_Banner = cb::ads::AdRequest::Builder().Build();

    // The same SDK object serves every rewarded load, so its handlers are added once, here. Adding
    // them again with each request would run HandleRewardBasedVideoRewarded several times for one
    // ad and pay several times.
    rewardBasedVideo = &sdk.RewardBasedVideoAdInstance();
    rewardBasedVideo->OnAdLoaded += Handler(this, &AdMobAdapter::HandleRewardBasedVideoLoaded);
    rewardBasedVideo->OnAdFailedToLoad += Handler(this, &AdMobAdapter::HandleRewardBasedVideoFailedToLoad);
    rewardBasedVideo->OnAdOpening += Handler(this, &AdMobAdapter::HandleRewardBasedVideoOpened);
    rewardBasedVideo->OnAdStarted += Handler(this, &AdMobAdapter::HandleRewardBasedVideoStarted);
    rewardBasedVideo->OnAdRewarded += Handler(this, &AdMobAdapter::HandleRewardBasedVideoRewarded);
    rewardBasedVideo->OnAdClosed += Handler(this, &AdMobAdapter::HandleRewardBasedVideoClosed);
    rewardBasedVideo->OnAdLeavingApplication += Handler(this, &AdMobAdapter::HandleRewardBasedVideoLeftApplication);

    interstitial = sdk.CreateInterstitialAd(IdOr(&AdIds::AdmobInterstitialId));
    SubscribeInterstitial();

    bannerView =
        sdk.CreateBannerView(IdOr(&AdIds::AdmobBannerId), cb::ads::AdSize::Banner, cb::ads::AdPosition::Bottom);
    bannerView->OnAdLoaded += Handler(this, &AdMobAdapter::HandleAdLoaded);
    bannerView->OnAdFailedToLoad += Handler(this, &AdMobAdapter::HandleAdFailedToLoad);
    bannerView->OnAdOpening += Handler(this, &AdMobAdapter::HandleAdOpened);
    bannerView->OnAdClosed += Handler(this, &AdMobAdapter::HandleAdClosed);
    bannerView->OnAdLeavingApplication += Handler(this, &AdMobAdapter::HandleAdLeftApplication);
    bannerView->LoadAd(request_Banner);
    // The load has been started, but the banner stays off screen until a show call.
    bannerView->Hide();

    RequestRewardBasedVideo();
    RequestInterstitial();
}

// Handlers belong to one interstitial object, so each newly created one needs this call. The
// interstitial pointer must not be null here.
void AdMobAdapter::SubscribeInterstitial() {
    interstitial->OnAdLoaded += Handler(this, &AdMobAdapter::HandleInterstitialLoaded);
    interstitial->OnAdFailedToLoad += Handler(this, &AdMobAdapter::HandleInterstitialFailedToLoad);
    interstitial->OnAdOpening += Handler(this, &AdMobAdapter::HandleInterstitialOpened);
    interstitial->OnAdClosed += Handler(this, &AdMobAdapter::HandleInterstitialClosed);
    interstitial->OnAdLeavingApplication += Handler(this, &AdMobAdapter::HandleInterstitialLeftApplication);
}

void AdMobAdapter::RequestInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = cb::ads::admob(world()).CreateInterstitialAd(IdOr(&AdIds::AdmobInterstitialId));
    // Handlers go on before LoadAd, so the result of this load cannot arrive unheard.
    SubscribeInterstitial();
    interstitial->LoadAd(CreateAdRequest());
}

cb::ads::AdRequest AdMobAdapter::CreateAdRequest() const {
    return cb::ads::AdRequest::Builder()
        .AddTestDevice(cb::ads::AdRequest::TestDeviceSimulator)
        .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
        .AddKeyword("game")
        .SetGender(cb::ads::Gender::Male)
        .SetBirthday(cb::ads::Date{1985, 1, 1})
        .TagForChildDirectedTreatment(false)
        .AddExtra("color_bg", "9B30FF")
        .Build();
}

void AdMobAdapter::RequestRewardBasedVideo() {
    // Null only until on_start has run; a load asked before that fetches the shared object here,
    // and on_start still adds the handlers.
    if (!rewardBasedVideo) rewardBasedVideo = &cb::ads::admob(world()).RewardBasedVideoAdInstance();
    rewardBasedVideo->LoadAd(request_reward, IdOr(&AdIds::AdmobRewardedVideoId));
}

// True means a loaded ad was handed to Show, which ends the waterfall in AdsLoader. On false a new
// load has been started, so a later call may find an ad ready.
bool AdMobAdapter::_ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        RequestInterstitial();
        return true;
    }
    RequestInterstitial();
    return false;
}

// Differs from _ShowInterstitial in that the next load goes to the same shared object, so no
// handlers are added again. The bool says only that the video was shown; payment waits for the
// rewarded event.
bool AdMobAdapter::_ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        RequestRewardBasedVideo();
        return true;
    }
    RequestRewardBasedVideo();
    return false;
}

// Banner ---------------------------------------------------------------------------------------

void AdMobAdapter::MoveAndShowBanner(cb::ads::AdPosition position) {
    // Before on_start there is no banner, and the request is dropped rather than remembered.
    if (!bannerView) return;
    bannerView->SetPosition(position);
    bannerView->Show();
}

// Uses the position set last: Bottom from creation, or for example Top after ShowBanner_Top.
void AdMobAdapter::ShowBanner() {
    if (bannerView) bannerView->Show();
}
// The position calls all move the same banner, so the latest one wins.
void AdMobAdapter::ShowBanner_Top() { MoveAndShowBanner(cb::ads::AdPosition::Top); }
void AdMobAdapter::ShowBanner_Bottom() { MoveAndShowBanner(cb::ads::AdPosition::Bottom); }
void AdMobAdapter::ShowBanner_TopLeft() { MoveAndShowBanner(cb::ads::AdPosition::TopLeft); }
void AdMobAdapter::ShowBanner_TopRight() { MoveAndShowBanner(cb::ads::AdPosition::TopRight); }
void AdMobAdapter::ShowBanner_BottomLeft() { MoveAndShowBanner(cb::ads::AdPosition::BottomLeft); }
void AdMobAdapter::ShowBanner_BottomRight() { MoveAndShowBanner(cb::ads::AdPosition::BottomRight); }
void AdMobAdapter::ShowBanner_Center() { MoveAndShowBanner(cb::ads::AdPosition::Center); }
void AdMobAdapter::HideBanner() {
    if (bannerView) bannerView->Hide();
}
// The banner object stays (destroyed): later show and hide requests reach only it.
void AdMobAdapter::DestroyBanner() {
    if (bannerView) bannerView->Destroy();
}

// Events ---------------------------------------------------------------------------------------

void AdMobAdapter::HandleAdLoaded() { world().log().info("HandleAdLoaded event received"); }
// The logged text says HandleFailedToReceiveAd, so search the log for that name.
void AdMobAdapter::HandleAdFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args) {
    world().log().info("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdMobAdapter::HandleAdOpened() { world().log().info("HandleAdOpened event received"); }
void AdMobAdapter::HandleAdClosed() { world().log().info("HandleAdClosed event received"); }
void AdMobAdapter::HandleAdLeftApplication() { world().log().info("HandleAdLeftApplication event received"); }

void AdMobAdapter::HandleInterstitialLoaded() { world().log().info("HandleInterstitialLoaded event received"); }
// Starts no retry; the next load comes with the next _ShowInterstitial or RequestInterstitial
// call.
void AdMobAdapter::HandleInterstitialFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args) {
    world().log().info("HandleInterstitialFailedToLoad event received with message: " + args.Message);
}
void AdMobAdapter::HandleInterstitialOpened() { world().log().info("HandleInterstitialOpened event received"); }
void AdMobAdapter::HandleInterstitialClosed() { world().log().info("HandleInterstitialClosed event received"); }
void AdMobAdapter::HandleInterstitialLeftApplication() {
    world().log().info("HandleInterstitialLeftApplication event received");
}

void AdMobAdapter::HandleRewardBasedVideoLoaded() { world().log().info("HandleRewardBasedVideoLoaded event received"); }
void AdMobAdapter::HandleRewardBasedVideoFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args) {
    world().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void AdMobAdapter::HandleRewardBasedVideoOpened() { world().log().info("HandleRewardBasedVideoOpened event received"); }
void AdMobAdapter::HandleRewardBasedVideoStarted() {
    world().log().info("HandleRewardBasedVideoStarted event received");
}
// The only place where this adapter pays. The amount and type go to the log alone, and
// GiveRewardOfInstance receives just the world. Closing the video without this event pays nothing
// here.
void AdMobAdapter::HandleRewardBasedVideoRewarded(const cb::ads::Reward& reward) {
    world().log().info("HandleRewardBasedVideoRewarded event received for " + citybus_ads::DecimalText(reward.Amount) +
                       " " + reward.Type);
    OnRewardedComplete::GiveRewardOfInstance(world());
}
void AdMobAdapter::HandleRewardBasedVideoClosed() { world().log().info("HandleRewardBasedVideoClosed event received"); }
void AdMobAdapter::HandleRewardBasedVideoLeftApplication() {
    world().log().info("HandleRewardBasedVideoLeftApplication event received");
}

const cb::OperationTable& AdMobAdapter::operations() const {
    // Built on the first call and shared by later ones, as the entries hold member pointers and no
    // object. The two _Show methods are absent; AdsLoader calls them directly because it needs
    // their bool.
    static const cb::OperationTable table{
        cb::op("RequestInterstitial", &AdMobAdapter::RequestInterstitial),
        cb::op("RequestRewardBasedVideo", &AdMobAdapter::RequestRewardBasedVideo),
        cb::op("ShowBanner", &AdMobAdapter::ShowBanner),
        cb::op("ShowBanner_Top", &AdMobAdapter::ShowBanner_Top),
        cb::op("ShowBanner_Bottom", &AdMobAdapter::ShowBanner_Bottom),
        cb::op("ShowBanner_TopLeft", &AdMobAdapter::ShowBanner_TopLeft),
        cb::op("ShowBanner_TopRight", &AdMobAdapter::ShowBanner_TopRight),
        cb::op("ShowBanner_BottomLeft", &AdMobAdapter::ShowBanner_BottomLeft),
        cb::op("ShowBanner_BottomRight", &AdMobAdapter::ShowBanner_BottomRight),
        cb::op("ShowBanner_Center", &AdMobAdapter::ShowBanner_Center),
        cb::op("HideBanner", &AdMobAdapter::HideBanner),
        cb::op("DestroyBanner", &AdMobAdapter::DestroyBanner),
    };
    return table;
}
