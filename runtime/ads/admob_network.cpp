// The AdMob test network: interstitial objects, the shared rewarded video and banner views.
#include <memory>

#include "runtime/ads/networks.h"

namespace cb::runtime::ads_detail {

using namespace cb::ads;

namespace {
// The flag comes from the slot's completion callback and only picks the text: true gives "Internal
// error", false gives "No fill".
std::string failure_message(bool internal_error) { return internal_error ? "Internal error" : "No fill"; }

// Sends a finished load of `slot` to the ad object as its loaded or failed-to-load event, as long
// as the object is still there.
template <class Ad>
void wire_load_events(AdNetworkHub& hub, const std::shared_ptr<AdSlot>& slot, std::weak_ptr<Ad> ad) {
    // The hub keeps tracked slots through weak pointers, so tracking does not prolong a slot's
    // life; the ad object remains its owner.
    hub.track(slot);
    // The ad owns the slot and the slot owns this callback, so a shared pointer captured here
    // would close a cycle and neither would ever be freed. The weak pointer also lets a load
    // outlive its ad: the completion then finds nothing and raises no event.
    slot->completed = [ad](bool loaded, bool internal_error) {
        // The locked pointer keeps the ad alive while its handlers run, even if one of them drops
        // the game's last reference.
        auto self = ad.lock();
        if (!self) return;
        if (loaded)
            self->OnAdLoaded.raise();
        else
            self->OnAdFailedToLoad.raise(AdFailedToLoadEventArgs{failure_message(internal_error)});
    };
}

// There is no default case; a value outside the enumerators leaves the switch and counts as
// bottom. A new position must be added here and in position_anchor() alike, or the name and the
// anchor will disagree.
const char* position_name(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "bottom";
}

// The y axis points up, so top is 1 and bottom 0: TopRight gives (1, 1), Bottom gives (0.5, 0).
// The fallback after the switch matches the "bottom" of position_name().
Vec2 position_anchor(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 0};
}
}  // namespace

// The game holds the owning reference, as the network keeps none. Objects must be created with
// make_shared, because wire() and Show() take pointers to the object from itself.
class AdMobNetwork::Interstitial final : public InterstitialAd, public std::enable_shared_from_this<Interstitial> {
public:
    Interstitial(AdNetworkHub& hub)
        : hub_(hub), slot_(std::make_shared<AdSlot>(AdNetwork::admob, AdKind::interstitial)) {}

    // Kept apart from the constructor because weak_from_this() is still empty there; wired that
    // early, the callback could never lock its ad and every load event would be lost. Call it
    // once, right after make_shared.
    void wire() { wire_load_events(hub_, slot_, weak_from_this()); }

    void LoadAd(const AdRequest&) override {
        if (slot_->destroyed) return;
        hub_.start_load(slot_);
    }
    [[nodiscard]] bool IsLoaded() const override { return hub_.ready(*slot_); }
    void Show() override {
        // The ad on screen keeps its object alive, so its events still arrive after Destroy().
        auto self = shared_from_this();
        // When no ad is ready the hub does not put the presentation up, so neither callback runs
        // and the game hears nothing.
        Presentation p;
        p.opened = [self] { self->OnAdOpening.raise(); };
        // An interstitial pays nothing, so it does not matter whether it was watched to the end.
        p.closed = [self](bool) { self->OnAdClosed.raise(); };
        hub_.show(*slot_, std::move(p));
    }
    void Destroy() override {
        // A second call returns before the event is emitted, so each interstitial reports at most
        // one destroy. The banner's Destroy() differs: it reports every call.
        if (slot_->destroyed) return;
        hub_.emit(AdNetwork::admob, AdKind::interstitial, "destroy");
        slot_->destroyed = true;
        ++slot_->generation;
    }

private:
    AdNetworkHub& hub_;
    std::shared_ptr<AdSlot> slot_;
};

// One object serves the whole network, and the network owns it. It has no Destroy(), so unlike the
// other two ad types it never checks for a destroyed slot.
class AdMobNetwork::RewardedVideo final : public RewardBasedVideoAd,
                                          public std::enable_shared_from_this<RewardedVideo> {
public:
    RewardedVideo(AdNetworkHub& hub) : hub_(hub), slot_(std::make_shared<AdSlot>(AdNetwork::admob, AdKind::rewarded)) {}

    void wire() { wire_load_events(hub_, slot_, weak_from_this()); }

    void LoadAd(const AdRequest&, std::string_view) override { hub_.start_load(slot_); }
    [[nodiscard]] bool IsLoaded() const override { return hub_.ready(*slot_); }
    void Show() override {
        std::weak_ptr<RewardedVideo> weak = shared_from_this();
        // A plain pointer is enough: the hub owns the network that owns this object, and the
        // pointer is used only after the weak one has locked.
        AdNetworkHub* hub = &hub_;
        Presentation p;
        p.opened = [weak] {
            if (auto self = weak.lock()) {
                self->OnAdOpening.raise();
                self->OnAdStarted.raise();
            }
        };
        p.closed = [weak, hub](bool watched) {
            auto self = weak.lock();
            if (!self) return;
            // The reward is raised before the close event, so a handler for closing can already
            // rely on it. With the default inventory, an ad left up for 5 s raises a reward of 10
            // "Coins" and then closes; taken down after 3 s, it only closes. Amount and currency
            // are read at this moment, so an inventory replaced while the ad is up decides the
            // payment.
            if (watched)
                self->OnAdRewarded.raise(Reward{hub->inventory().reward_currency, hub->inventory().reward_amount});
            self->OnAdClosed.raise();
        };
        hub_.show(*slot_, std::move(p));
    }

private:
    AdNetworkHub& hub_;
    std::shared_ptr<AdSlot> slot_;
};

// A banner never goes through the hub's full-screen queue. It only keeps a wish to be visible, and
// collect_banners() works out whether it is on screen each time it is asked.
class AdMobNetwork::Banner final : public BannerView, public std::enable_shared_from_this<Banner> {
public:
    Banner(AdNetworkHub& hub, AdSize size, AdPosition position)
        : hub_(hub),
          slot_(std::make_shared<AdSlot>(AdNetwork::admob, AdKind::banner)),
          size_(size),
          position_(position) {}

    void wire() { wire_load_events(hub_, slot_, weak_from_this()); }

    void LoadAd(const AdRequest&) override {
        if (slot_->destroyed) return;
        hub_.start_load(slot_);
    }
    void Show() override {
        // On screen now, or as soon as the load under way completes.
        const bool on = !slot_->destroyed && hub_.stock(AdNetwork::admob, AdKind::banner) == AdStock::ready &&
                        (slot_->state == AdSlot::State::loaded || slot_->state == AdSlot::State::loading);
        hub_.emit(AdNetwork::admob, AdKind::banner, "show", on);
        // Set even when nothing is loaded or loading: a load that succeeds later then brings the
        // banner up without another Show().
        if (!slot_->destroyed) visible_ = true;
    }
    void Hide() override {
        hub_.emit(AdNetwork::admob, AdKind::banner, "hide");
        // The slot is left alone, so a loaded ad survives hiding and Show() can bring it back
        // without a new load.
        visible_ = false;
    }
    void SetPosition(AdPosition position) override {
        if (!slot_->destroyed) position_ = position;
    }
    void Destroy() override {
        // Emitted before the check, so a repeated call is still reported although it changes
        // nothing.
        hub_.emit(AdNetwork::admob, AdKind::banner, "destroy");
        if (slot_->destroyed) return;
        slot_->destroyed = true;
        ++slot_->generation;
        visible_ = false;
    }

    // Both halves are needed: a new banner is visible from the start but has no ad yet, and a
    // hidden one may still hold a loaded ad.
    [[nodiscard]] bool on_screen() const { return visible_ && hub_.ready(*slot_); }
    [[nodiscard]] TestBanner describe() const {
        TestBanner b;
        b.network = AdNetwork::admob;
        b.position = position_name(position_);
        b.anchor = position_anchor(position_);
        b.width = size_.Width;
        b.height = size_.Height;
        return b;
    }

private:
    AdNetworkHub& hub_;
    std::shared_ptr<AdSlot> slot_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;  // a new banner shows as soon as it has loaded
};

AdMobNetwork::AdMobNetwork(AdNetworkHub& hub) : hub_(hub) {
    // Two steps, as wire() needs the shared pointer to exist. It also calls track() on the hub,
    // which relies on AdNetworkHub declaring its slot list before the networks.
    rewarded_ = std::make_shared<RewardedVideo>(hub_);
    rewarded_->wire();
}

AdMobNetwork::~AdMobNetwork() = default;

void AdMobNetwork::Initialize(std::string_view) { initialized_ = true; }

std::shared_ptr<InterstitialAd> AdMobNetwork::CreateInterstitialAd(std::string_view) {
    auto ad = std::make_shared<Interstitial>(hub_);
    ad->wire();
    return ad;
}

RewardBasedVideoAd& AdMobNetwork::RewardBasedVideoAdInstance() { return *rewarded_; }

std::shared_ptr<BannerView> AdMobNetwork::CreateBannerView(std::string_view, AdSize size, AdPosition position) {
    auto banner = std::make_shared<Banner>(hub_, size, position);
    banner->wire();
    // Clears out banners the game has let go, so the list does not grow with each new view.
    // Entries are weak: dropping the last reference takes a banner off screen even without
    // Destroy().
    std::erase_if(banners_, [](const std::weak_ptr<Banner>& w) { return w.expired(); });
    banners_.push_back(banner);
    return banner;
}

// Appends to the list without clearing it, so several networks can fill the same one. Banners come
// in order of creation.
void AdMobNetwork::collect_banners(std::vector<TestBanner>& out) const {
    for (const auto& w : banners_)
        if (auto b = w.lock(); b && b->on_screen()) out.push_back(b->describe());
}

}  // namespace cb::runtime::ads_detail
