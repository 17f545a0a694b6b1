// The IronSource test network: interstitials loaded on request, rewarded videos that load by
// themselves after init and after each show, and the fourteen events.
#include <algorithm>

#include "runtime/ads/networks.h"

namespace cb::runtime::ads_detail {

using namespace cb::ads;

namespace {
IronSourceError load_error(bool internal_error) {
    return internal_error ? IronSourceError(510, "Load failed - internal error")
                          : IronSourceError(509, "No ads to show");
}
const IronSourceError kNothingToShow(509, "Show Fail - No ads to show");
}  // namespace

IronSourceNetwork::IronSourceNetwork(AdNetworkHub& hub)
    : hub_(hub),
      interstitial_(std::make_shared<AdSlot>(AdNetwork::ironsource, AdKind::interstitial)),
      rewarded_(std::make_shared<AdSlot>(AdNetwork::ironsource, AdKind::rewarded)) {
    hub_.track(interstitial_);
    hub_.track(rewarded_);
    interstitial_->completed = [this](bool loaded, bool internal_error) {
        if (loaded)
            events_.onInterstitialAdReadyEvent.raise();
        else
            events_.onInterstitialAdLoadFailedEvent.raise(load_error(internal_error));
    };
    // Rewarded availability has no event of its own among the fourteen.
}

std::string IronSourceNetwork::getAdvertiserId() { return "00000000-0000-4000-8000-000000000000"; }

void IronSourceNetwork::init(std::string_view appKey) {
    if (initialized_) return;
    initialized_ = true;
    app_key_ = std::string(appKey);
    hub_.start_load(rewarded_);
}

void IronSourceNetwork::loadInterstitial() {
    // A load under way answers by itself; an ad already there is told at once.
    if (!hub_.ask_load(interstitial_) && hub_.ready(*interstitial_))
        hub_.post_now([this] { events_.onInterstitialAdReadyEvent.raise(); });
}

bool IronSourceNetwork::isInterstitialReady() { return hub_.ready(*interstitial_); }

void IronSourceNetwork::showInterstitial() {
    Presentation p;
    p.opened = [this] {
        events_.onInterstitialAdOpenedEvent.raise();
        events_.onInterstitialAdShowSucceededEvent.raise();
    };
    p.closed = [this](bool) { events_.onInterstitialAdClosedEvent.raise(); };
    if (!hub_.show(*interstitial_, std::move(p)))
        hub_.post_now([this] { events_.onInterstitialAdShowFailedEvent.raise(kNothingToShow); });
}

bool IronSourceNetwork::isRewardedVideoAvailable() { return hub_.ready(*rewarded_); }

void IronSourceNetwork::showRewardedVideo() {
    Presentation p;
    p.opened = [this] {
        events_.onRewardedVideoAdOpenedEvent.raise();
        events_.onRewardedVideoAdStartedEvent.raise();
    };
    p.closed = [this](bool watched) {
        if (watched) {
            events_.onRewardedVideoAdEndedEvent.raise();
            const auto& inv = hub_.inventory();
            events_.onRewardedVideoAdRewardedEvent.raise(
                IronSourcePlacement("DefaultRewardedVideo", inv.reward_currency,
                                    static_cast<int>(std::clamp(inv.reward_amount, -1e9, 1e9))));
        }
        events_.onRewardedVideoAdClosedEvent.raise();
        hub_.start_load(rewarded_);  // the next video loads by itself
    };
    if (!hub_.show(*rewarded_, std::move(p)))
        hub_.post_now([this] { events_.onRewardedVideoAdShowFailedEvent.raise(kNothingToShow); });
}

}  // namespace cb::runtime::ads_detail
