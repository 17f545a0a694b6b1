/*
 * Simulates four ad networks for one world, with a configurable stock deciding whether each kind
 * of ad loads. A load posts its own completion for later, and a successful show empties the slot
 * and queues a presentation on a stage where only the front ad is up. Completions and the opened
 * and closed callbacks wait in a timed queue that after_frame_calls drains, so they depend on that
 * call being made every frame. The accessors at the end give game code the hub's networks, or
 * inert ones when the world has no hub.
 */
#include "runtime/ads/ad_network_hub.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/log.h"
#include "runtime/ads/networks.h"

namespace cb::runtime {

// These names are also what parse_ad_network compares against, so changing one changes which keys
// an inventory file may use.
std::string_view to_string(AdNetwork network) {
    switch (network) {
        case AdNetwork::admob:
            return "admob";
        case AdNetwork::engine:
            return "engine";
        case AdNetwork::applovin:
            return "applovin";
        case AdNetwork::ironsource:
            return "ironsource";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new enumerator lacks a case.
    return "admob";
}

std::string_view to_string(AdKind kind) {
    switch (kind) {
        case AdKind::interstitial:
            return "interstitial";
        case AdKind::rewarded:
            return "rewarded";
        case AdKind::banner:
            return "banner";
    }
    return "interstitial";
}

std::string_view to_string(AdStock stock) {
    switch (stock) {
        case AdStock::ready:
            return "ready";
        case AdStock::not_ready:
            return "not-ready";
        case AdStock::throwing:
            return "throwing";
    }
    return "ready";
}

// Searches kAdNetworks for an exact, case-sensitive match, so a network absent from that list
// cannot be parsed even if to_string names it.
std::optional<AdNetwork> parse_ad_network(std::string_view text) {
    for (AdNetwork n : kAdNetworks)
        if (to_string(n) == text) return n;
    return std::nullopt;
}

std::optional<AdKind> parse_ad_kind(std::string_view text) {
    for (AdKind k : kAdKinds)
        if (to_string(k) == text) return k;
    return std::nullopt;
}

namespace ads_detail {
// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 10.0 gives "10" and 0.5 gives "0.5". It adds no terminating zero, so the
// string is built from the two ends.
std::string amount_text(double amount) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
}
}  // namespace ads_detail

using ads_detail::AdSlot;
using ads_detail::Presentation;

// Each network receives this hub while the hub is still being built, so a network's constructor
// must not use the networks created after it.
AdNetworkHub::AdNetworkHub(World& world, AdInventory inventory) : world_(world), inventory_(std::move(inventory)) {
    admob_ = std::make_unique<ads_detail::AdMobNetwork>(*this);
    engine_ = std::make_unique<ads_detail::EngineAdNetwork>(*this);
    applovin_ = std::make_unique<ads_detail::AppLovinNetwork>(*this);
    ironsource_ = std::make_unique<ads_detail::IronSourceNetwork>(*this);
}

// Defined here because deleting through the unique_ptr members needs the complete network types,
// which networks.h supplies.
AdNetworkHub::~AdNetworkHub() = default;

std::int64_t AdNetworkHub::now_us() const { return world_.real_clock_us(); }

namespace {
std::int64_t to_us(double seconds) {
    // Written as a negated comparison so that NaN also gives 0 and never reaches llround. 1.5
    // seconds becomes 1500000.
    if (!(seconds > 0)) return 0;
    return std::llround(seconds * 1e6);
}
}  // namespace

// Changes one stock and brings the existing slots into line with it. Slots still loading are left
// alone, because their completion reads the stock when it falls due.
void AdNetworkHub::set_stock(AdNetwork network, AdKind kind, AdStock stock) {
    if (inventory_.get(network, kind) == stock) return;
    inventory_.set(network, kind, stock);
    std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
    // Loops over a copy: start_load calls the listeners at once, and one that requests another ad
    // could grow slots_ during the loop.
    const auto slots = slots_;
    for (const auto& w : slots) {
        auto slot = w.lock();
        if (!slot || slot->destroyed || slot->network != network || slot->kind != kind) continue;
        if (stock != AdStock::ready && slot->state == AdSlot::State::loaded) {
            slot->state = AdSlot::State::failed;  // the ad it held is gone
        } else if (stock == AdStock::ready && slot->state == AdSlot::State::failed) {
            start_load(slot);  // the network fills what it could not
        }
    }
}

// Takes over the new settings but puts the old stock back first, so that set_stock sees each
// difference and updates the slots; otherwise its early return would skip them all. The new
// load_seconds is already in place for the reloads this starts.
void AdNetworkHub::set_inventory(const AdInventory& inventory) {
    const AdInventory before = inventory_;
    inventory_ = inventory;
    inventory_.stock = before.stock;
    for (AdNetwork n : kAdNetworks)
        for (AdKind k : kAdKinds) set_stock(n, k, inventory.get(n, k));
}

std::optional<ShownTestAd> AdNetworkHub::shown_ad() const {
    if (stage_.empty()) return std::nullopt;
    const Presentation& p = stage_.front();
    ShownTestAd s;
    s.network = p.network;
    s.kind = p.kind;
    s.placement = p.placement;
    // The lower bound of 0 keeps the time up from going negative if the clock reads earlier than
    // the start.
    const std::int64_t up = std::max<std::int64_t>(0, now_us() - p.up_since_us);
    s.seconds_up = static_cast<double>(up) / 1e6;
    // With close_seconds at 5 and the ad up for 2, 3 seconds are left. The value stays at 0 for an
    // ad left up longer, as happens without automatic closing.
    s.seconds_left = std::max(0.0, inventory_.close_seconds - s.seconds_up);
    return s;
}

std::size_t AdNetworkHub::waiting_ads() const { return stage_.empty() ? 0 : stage_.size() - 1; }

std::vector<TestBanner> AdNetworkHub::banners() const {
    std::vector<TestBanner> out;
    admob_->collect_banners(out);
    applovin_->collect_banners(out);
    return out;
}

// Closes the front ad early or late. It counts as watched only after the full close_seconds: with
// 5 configured, closing at 3 seconds reports false and at 5 reports true.
void AdNetworkHub::close_shown_ad() {
    if (stage_.empty()) return;
    const bool watched = now_us() - stage_.front().up_since_us >= to_us(inventory_.close_seconds);
    close_front(watched);
}

void AdNetworkHub::emit(AdNetwork network, AdKind kind, std::string_view action, std::optional<bool> shown) {
    AdEvent e{network, kind, std::string(action), shown};
    events_.push_back(e);
    // The listeners are copied so that one may add or remove listeners while it is being called.
    // They run immediately, inside the operation that emitted the event.
    const auto listeners = listeners_;
    for (const auto& l : listeners) l(e);
}

// Queues a callback without running it. A negative delay counts as 0, and the sequence number
// keeps posting order between callbacks due at the same microsecond.
void AdNetworkHub::post(std::int64_t delay_us, std::function<void()> fn) {
    posted_.push_back({now_us() + std::max<std::int64_t>(0, delay_us), next_sequence_++, std::move(fn)});
}

// Holds slots weakly, so tracking does not keep an ad alive. The sweep waits until 64 entries are
// stored, and the list may grow beyond that while the slots are still in use.
void AdNetworkHub::track(const std::shared_ptr<AdSlot>& slot) {
    // Every AdMob interstitial request makes a new ad object: forget the ones that are gone.
    if (slots_.size() >= 64) std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
    slots_.push_back(slot);
}

void AdNetworkHub::start_load(const std::shared_ptr<AdSlot>& slot) {
    if (!slot || slot->destroyed) return;
    emit(slot->network, slot->kind, "load");
    slot->state = AdSlot::State::loading;
    // Each load gets a new number, which makes an earlier pending one void: if load 1 is still
    // waiting when load 2 starts, the first completion finds 2 in the slot and returns.
    const std::uint64_t generation = ++slot->generation;
    std::weak_ptr<AdSlot> weak = slot;
    // The weak pointer lets the ad be released while its load is pending. The stock is read at
    // completion, so a change made during the load decides the result.
    post(to_us(inventory_.load_seconds), [this, weak, generation] {
        auto s = weak.lock();
        if (!s || s->destroyed || s->generation != generation || s->state != AdSlot::State::loading) return;
        const AdStock stock = inventory_.get(s->network, s->kind);
        s->state = stock == AdStock::ready ? AdSlot::State::loaded : AdSlot::State::failed;
        // Called after the state is set, so a handler that asks whether the ad is ready gets the
        // new answer. A throwing stock is reported as a failed load with the second flag set.
        if (s->completed) s->completed(stock == AdStock::ready, stock == AdStock::throwing);
    });
}

bool AdNetworkHub::ready(const AdSlot& slot) const {
    return !slot.destroyed && slot.state == AdSlot::State::loaded && stock(slot.network, slot.kind) == AdStock::ready;
}

// Returns true when it goes on to start a load, and false when an ad is ready or already on its
// way. The slot must not be null, as it is read before start_load can check it.
bool AdNetworkHub::ask_load(const std::shared_ptr<AdSlot>& slot) {
    if (ready(*slot) || slot->state == AdSlot::State::loading) {
        emit(slot->network, slot->kind, "load");  // asked; one is there or on its way
        return false;
    }
    start_load(slot);
    return true;
}

// The available flag lets the calling network add its own condition. The show event is emitted
// even when refused, carrying the outcome.
bool AdNetworkHub::show(AdSlot& slot, Presentation presentation, bool available) {
    const bool up = available && ready(slot);
    emit(slot.network, slot.kind, "show", up);
    if (!up) return false;
    // The ad is used up as soon as it is accepted, even if it must wait behind another, so the
    // next show needs a new load.
    slot.state = AdSlot::State::idle;
    presentation.network = slot.network;
    presentation.kind = slot.kind;
    present(std::move(presentation));
    return true;
}

void AdNetworkHub::present(Presentation presentation) {
    stage_.push_back(std::move(presentation));
    // Only an ad that finds the stage empty goes up now; later ones wait for close_front to bring
    // them forward in order.
    if (stage_.size() == 1) go_up();
}

// Looks at the front ad only, so a network whose ad is still waiting is not showing.
bool AdNetworkHub::showing(AdNetwork network) const { return !stage_.empty() && stage_.front().network == network; }

// Needs a non-empty stage. The time up starts here and not when the ad was queued, so waiting does
// not shorten its showing.
void AdNetworkHub::go_up() {
    Presentation& p = stage_.front();
    p.up_since_us = now_us();
    if (p.opened) post_now(std::move(p.opened));
    p.opened = nullptr;
}

void AdNetworkHub::close_front(bool watched) {
    // Moved out before the erase, which would otherwise destroy the closed callback. That callback
    // is posted before go_up posts the next ad's opened one.
    Presentation p = std::move(stage_.front());
    stage_.erase(stage_.begin());
    if (p.closed) post_now([closed = std::move(p.closed), watched] { closed(watched); });
    if (!stage_.empty()) go_up();
}

// Closes at most one ad per call, since the next one's time has only just begun, and then runs the
// callbacks that are due.
void AdNetworkHub::after_frame_calls(World&) {
    if (auto_close_ && !stage_.empty() && now_us() - stage_.front().up_since_us >= to_us(inventory_.close_seconds))
        close_front(true);
    // Due callbacks in the order they became due; ones they post that are already due run too,
    // for a bounded number of rounds, so callbacks that keep posting cannot hold the frame.
    for (int round = 0; round < 64; ++round) {
        const std::int64_t now = now_us();
        std::vector<Posted> due;
        for (auto it = posted_.begin(); it != posted_.end();) {
            if (it->due_us <= now) {
                // Due entries leave posted_ before any of them runs, because a callback may post
                // again and invalidate the iterators.
                due.push_back(std::move(*it));
                it = posted_.erase(it);
            } else {
                ++it;
            }
        }
        if (due.empty()) return;
        std::sort(due.begin(), due.end(), [](const Posted& a, const Posted& b) {
            return a.due_us != b.due_us ? a.due_us < b.due_us : a.sequence < b.sequence;
        });
        for (auto& p : due) p.fn();
    }
}

// ---------------------------------------------------------------------------------------------

void install_ad_network_hub(World& world, const AdInventory& inventory) {
    // A second install updates the hub already there, which keeps its slots, stage and listeners.
    if (auto* existing = find_ad_network_hub(world)) {
        existing->set_inventory(inventory);
        return;
    }
    add_system(world, std::make_unique<AdNetworkHub>(world, inventory));
}

AdNetworkHub* find_ad_network_hub(World& world) { return find_system<AdNetworkHub>(world); }

}  // namespace cb::runtime

// -------------------------------------------------------------------------------------------------
// The platform accessors. A world without networks gets the detached SDKs below: one warning
// line, then nothing ever loads or shows.

namespace {

using namespace cb::ads;

// Gives callers a real object to hold, so code written for a working network needs no null check.
class DetachedInterstitial final : public InterstitialAd {
public:
    void LoadAd(const AdRequest&) override {}
    [[nodiscard]] bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class DetachedRewardedVideo final : public RewardBasedVideoAd {
public:
    void LoadAd(const AdRequest&, std::string_view) override {}
    [[nodiscard]] bool IsLoaded() const override { return false; }
    void Show() override {}
};

class DetachedBanner final : public BannerView {
public:
    void LoadAd(const AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void SetPosition(AdPosition) override {}
    void Destroy() override {}
};

class DetachedMobileAds final : public MobileAds {
public:
    void Initialize(std::string_view) override {}
    [[nodiscard]] std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string_view) override {
        return std::make_shared<DetachedInterstitial>();
    }
    // One object serves every call, and each access drops the handlers added through earlier ones.
    [[nodiscard]] RewardBasedVideoAd& RewardBasedVideoAdInstance() override {
        // Handlers subscribed here are never raised; do not let them pile up.
        rewarded_.OnAdLoaded.clear();
        rewarded_.OnAdFailedToLoad.clear();
        rewarded_.OnAdOpening.clear();
        rewarded_.OnAdStarted.clear();
        rewarded_.OnAdRewarded.clear();
        rewarded_.OnAdClosed.clear();
        rewarded_.OnAdLeavingApplication.clear();
        return rewarded_;
    }
    [[nodiscard]] std::shared_ptr<BannerView> CreateBannerView(std::string_view, AdSize, AdPosition) override {
        return std::make_shared<DetachedBanner>();
    }

private:
    DetachedRewardedVideo rewarded_;
};

// isInitialized stays false even after Initialize, so a caller must not block until it turns true.
class DetachedAdvertisement final : public Advertisement {
public:
    [[nodiscard]] bool isSupported() const override { return false; }
    [[nodiscard]] bool isInitialized() const override { return false; }
    [[nodiscard]] bool isShowing() const override { return false; }
    void Initialize(std::string_view, bool) override {}
    [[nodiscard]] bool IsReady(std::string_view) override { return false; }
    void Show(std::string_view, const ShowOptions&) override {}
};

class DetachedAppLovin final : public AppLovin {
public:
    void SetSdkKey(std::string_view) override {}
    void InitializeSdk() override {}
    void SetUnityAdListener(std::string_view) override {}
    void SetRewardedVideoUsername(std::string_view) override {}
    void PreloadInterstitial(std::string_view) override {}
    [[nodiscard]] bool HasPreloadedInterstitial(std::string_view) override { return false; }
    void ShowInterstitial(std::string_view) override {}
    void LoadRewardedInterstitial(std::string_view) override {}
    [[nodiscard]] bool IsIncentInterstitialReady(std::string_view) override { return false; }
    void ShowRewardedInterstitial(std::string_view) override {}
    void ShowAd(float, float) override {}
    void HideAd() override {}
};

// One object plays all three parts. The agent and config bases are private, so outside code
// reaches them only through Agent() and Config().
class DetachedIronSource final : public IronSource, private IronSourceAgent, private IronSourceConfig {
public:
    [[nodiscard]] IronSourceAgent& Agent() override { return *this; }
    [[nodiscard]] IronSourceConfig& Config() override { return *this; }
    [[nodiscard]] IronSourceEvents& Events() override {
        events_ = IronSourceEvents{};  // never raised: do not let handlers pile up
        return events_;
    }

private:
    void setClientSideCallbacks(bool) override {}
    [[nodiscard]] std::string getAdvertiserId() override { return {}; }
    void validateIntegration() override {}
    void init(std::string_view) override {}
    void loadInterstitial() override {}
    [[nodiscard]] bool isInterstitialReady() override { return false; }
    void showInterstitial() override {}
    [[nodiscard]] bool isRewardedVideoAvailable() override { return false; }
    void showRewardedVideo() override {}
    void onApplicationPause(bool) override {}
    IronSourceEvents events_;
};

// Whether the world has networks; logs once (per run) when it has none.
cb::runtime::AdNetworkHub* attached(cb::World& world) {
    if (auto* n = cb::runtime::find_ad_network_hub(world)) return n;
    // Shared by all worlds in the process, so a second world without networks adds no line.
    static bool logged = false;
    if (!logged) {
        logged = true;
        world.log().warning("No ad networks are attached to this world: every ad reads as not ready");
    }
    return nullptr;
}

}  // namespace

namespace cb::ads {

// The hub is looked up on each call, so one installed later takes effect at the next call, while a
// reference kept from before stays inert. The detached object is created on first need and shared
// between worlds; the three accessors below work the same way.
MobileAds& admob(World& world) {
    if (auto* n = attached(world)) return n->admob();
    static DetachedMobileAds detached;
    return detached;
}

Advertisement& engine_ads(World& world) {
    if (auto* n = attached(world)) return n->engine();
    static DetachedAdvertisement detached;
    return detached;
}

AppLovin& applovin(World& world) {
    if (auto* n = attached(world)) return n->applovin();
    static DetachedAppLovin detached;
    return detached;
}

IronSource& ironsource(World& world) {
    if (auto* n = attached(world)) return n->ironsource();
    static DetachedIronSource detached;
    return detached;
}

}  // namespace cb::ads
