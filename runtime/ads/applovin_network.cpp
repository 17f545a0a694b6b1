// The AppLovin test network: the default interstitial and rewarded-interstitial zones, the
// banner, and event messages sent to the listener object's components.
#include <stdexcept>

#include "runtime/ads/networks.h"

namespace cb::runtime::ads_detail {

using namespace cb::ads;

AppLovinNetwork::AppLovinNetwork(AdNetworkHub& hub)
    : hub_(hub),
      interstitial_(std::make_shared<AdSlot>(AdNetwork::applovin, AdKind::interstitial)),
      rewarded_(std::make_shared<AdSlot>(AdNetwork::applovin, AdKind::rewarded)) {
    hub_.track(interstitial_);
    hub_.track(rewarded_);
    // The internal-error flag is ignored: a load that fails for throwing stock sends the same
    // message as one with no fill. There is one slot per kind, so the message need not say which
    // ad it concerns.
    interstitial_->completed = [this](bool loaded, bool) { send(loaded ? "LOADEDINTER" : "LOADINTERFAILED"); };
    rewarded_->completed = [this](bool loaded, bool) { send(loaded ? "LOADEDREWARDED" : "LOADREWARDEDFAILED"); };
}

// Safe to call from inside another callback, since it only queues. The show callbacks below depend
// on messages arriving in the order they were sent.
void AppLovinNetwork::send(std::string message) {
    // Delivered like a message to a named scene object: to every component on it that listens.
    hub_.post_now([this, message = std::move(message)] {
        // The listener's name is read and looked up at delivery, not when the message was sent. A
        // listener set in between still receives it; with no name or no such object the message is
        // dropped.
        if (listener_.empty()) return;
        Object* target = hub_.world().find(listener_);
        if (!target) return;
        // Receivers are gathered before any is called, because a handler that adds or removes
        // components would upset a loop over the component list. Whether a component is enabled is
        // therefore settled before the first handler runs.
        std::vector<AppLovinEventListener*> receivers;
        for (const auto& c : target->components())
            if (auto* l = dynamic_cast<AppLovinEventListener*>(c.get()); l && c->active_and_enabled())
                receivers.push_back(l);
        for (auto* l : receivers) l->onAppLovinEventReceived(message);
    });
}

// Only throwing stock raises; not-ready stock passes and the caller goes on to report or show
// nothing. Callers run this first, so a call that throws emits no event and changes no state.
void AppLovinNetwork::check_throwing(AdKind kind, const char* what) const {
    if (hub_.stock(AdNetwork::applovin, kind) == AdStock::throwing)
        throw std::runtime_error(std::string("AppLovin test SDK: ") + what + " failed");
}

// No throwing check here: a load asked for while the stock is throwing fails later, through
// LOADINTERFAILED.
void AppLovinNetwork::PreloadInterstitial(std::string_view) { hub_.ask_load(interstitial_); }

bool AppLovinNetwork::HasPreloadedInterstitial(std::string_view) {
    check_throwing(AdKind::interstitial, "HasPreloadedInterstitial");
    return hub_.ready(*interstitial_);
}

void AppLovinNetwork::ShowInterstitial(std::string_view) {
    check_throwing(AdKind::interstitial, "ShowInterstitial");
    // If no ad is ready, the hub drops this presentation and neither message is sent.
    Presentation p;
    p.opened = [this] { send("DISPLAYEDINTER"); };
    p.closed = [this](bool) { send("HIDDENINTER"); };
    hub_.show(*interstitial_, std::move(p));
}

void AppLovinNetwork::LoadRewardedInterstitial(std::string_view) { hub_.ask_load(rewarded_); }

bool AppLovinNetwork::IsIncentInterstitialReady(std::string_view) {
    check_throwing(AdKind::rewarded, "IsIncentInterstitialReady");
    return hub_.ready(*rewarded_);
}

void AppLovinNetwork::ShowRewardedInterstitial(std::string_view) {
    check_throwing(AdKind::rewarded, "ShowRewardedInterstitial");
    Presentation p;
    p.opened = [this] {
        send("DISPLAYEDREWARDED");
        send("VIDEOBEGAN");
    };
    // The order is fixed: the video stops, then comes either the approved reward or
    // USERCLOSEDEARLY, never both, and the hidden message ends the sequence.
    p.closed = [this](bool watched) {
        send("VIDEOSTOPPED");
        // The reward travels as one string with "|" between the message name, the amount and the
        // currency, so the receiver has to split it. Both values are read when the ad closes.
        if (watched)
            send("REWARDAPPROVEDINFO|" + amount_text(hub_.inventory().reward_amount) + "|" +
                 hub_.inventory().reward_currency);
        else
            send("USERCLOSEDEARLY");
        send("HIDDENREWARDED");
    };
    hub_.show(*rewarded_, std::move(p));
}

void AppLovinNetwork::ShowAd(float x, float y) {
    check_throwing(AdKind::banner, "ShowAd");
    // This banner has no slot and no load step; the stock alone decides whether it can be seen.
    const bool ready = hub_.stock(AdNetwork::applovin, AdKind::banner) == AdStock::ready;
    hub_.emit(AdNetwork::applovin, AdKind::banner, "show", ready);
    // Set even when the stock is not ready, so the banner appears once the stock becomes ready,
    // without another ShowAd().
    banner_visible_ = true;
    banner_x_ = x;
    banner_y_ = y;
}

void AppLovinNetwork::HideAd() {
    hub_.emit(AdNetwork::applovin, AdKind::banner, "hide");
    banner_visible_ = false;
}

namespace {
// An AD_POSITION_* word, or the number itself.
std::string position_word(float v) {
    // Exact comparison of floats works because callers pass these same constants; anything else is
    // taken as a coordinate and written as a number.
    if (v == AppLovin::AD_POSITION_CENTER) return "center";
    if (v == AppLovin::AD_POSITION_LEFT) return "left";
    if (v == AppLovin::AD_POSITION_RIGHT) return "right";
    if (v == AppLovin::AD_POSITION_TOP) return "top";
    if (v == AppLovin::AD_POSITION_BOTTOM) return "bottom";
    return amount_text(v);
}
}  // namespace

void AppLovinNetwork::collect_banners(std::vector<TestBanner>& out) const {
    // The stock is checked on each call, so a change of inventory hides or restores the banner
    // while banner_visible_ stays as the game left it.
    if (!banner_visible_ || hub_.stock(AdNetwork::applovin, AdKind::banner) != AdStock::ready) return;
    TestBanner b;
    b.network = AdNetwork::applovin;
    b.position = position_word(banner_x_) + "," + position_word(banner_y_);
    // Centre and plain numbers both fall through to 0.5, so a numeric coordinate shows only in the
    // position text. ShowAd with centre and bottom gives "center,bottom" and the anchor (0.5, 0).
    b.anchor.x = banner_x_ == AD_POSITION_LEFT ? 0.0f : banner_x_ == AD_POSITION_RIGHT ? 1.0f : 0.5f;
    b.anchor.y = banner_y_ == AD_POSITION_TOP ? 1.0f : banner_y_ == AD_POSITION_BOTTOM ? 0.0f : 0.5f;
    out.push_back(b);
}

}  // namespace cb::runtime::ads_detail
