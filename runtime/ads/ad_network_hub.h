// The hub of the runtime's own ad networks behind platform/ads_*.h (AdMob, the engine ad network,
// AppLovin, IronSource), which stand in for the vendors' SDKs and show test ads: one runtime
// System that owns the four, their inventory, the real-time clock of loads and shows and the
// full-screen ad on screen. The networks (networks.h) only map their SDK's calls and callbacks
// onto its load and show.
//
// Inventory: per network and ad kind an ad is ready, not ready (loads fail with "no fill") or
// throwing (the SDK calls that the game guards throw std::runtime_error; AdMob and IronSource,
// whose calls the game does not guard, report a failed load with an internal error instead). It
// comes from the ad-inventory file (default: every ad ready) and can change at run time.
//
// Timing, in REAL time (it runs on while the game is paused): a load completes 1 s after it is
// asked for; a shown ad is a full-screen test ad that closes by itself after 5 s (configurable;
// a renderer may turn the self-closing off and close it with close_shown_ad()). Every SDK
// callback runs on the main thread from this System's frame hook (after the components' frame
// calls), never inside the SDK call that caused it, in the order a real SDK reports them:
// opened, started, (watched to the end:) rewarded, closed; the engine network's result is
// finished, skipped (closed early) or failed (nothing ready).
//
// Every load, show, hide and destroy asked of an SDK is reported as an AdEvent, so that the
// simulator can print its `ad` lines and tests can read them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "runtime/core/system.h"

namespace cb::runtime {

enum class AdNetwork { admob, engine, applovin, ironsource };
enum class AdKind { interstitial, rewarded, banner };
enum class AdStock { ready, not_ready, throwing };

inline constexpr std::array<AdNetwork, 4> kAdNetworks{AdNetwork::admob, AdNetwork::engine, AdNetwork::applovin,
                                                      AdNetwork::ironsource};
inline constexpr std::array<AdKind, 3> kAdKinds{AdKind::interstitial, AdKind::rewarded, AdKind::banner};

// "admob", "engine", "applovin", "ironsource"; "interstitial", "rewarded", "banner";
// "ready", "not-ready", "throwing".
[[nodiscard]] std::string_view to_string(AdNetwork network);
[[nodiscard]] std::string_view to_string(AdKind kind);
[[nodiscard]] std::string_view to_string(AdStock stock);
[[nodiscard]] std::optional<AdNetwork> parse_ad_network(std::string_view text);
[[nodiscard]] std::optional<AdKind> parse_ad_kind(std::string_view text);

struct AdInventory {
    std::array<std::array<AdStock, 3>, 4> stock{};  // [network][kind], every ad ready by default
    double reward_amount = 10;                      // what a watched rewarded ad reports
    std::string reward_currency = "Coins";
    double load_seconds = 1.0;   // real time from a load request to its completion
    double close_seconds = 5.0;  // real time a shown ad stays up (and must be watched to count)

    [[nodiscard]] AdStock get(AdNetwork n, AdKind k) const {
        return stock[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
    }
    void set(AdNetwork n, AdKind k, AdStock s) { stock[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = s; }
};

// The ad-inventory file, a JSON object; every member is optional:
//   { "admob":      { "interstitial": true, "rewarded": false, "banner": "throwing" },
//     "engine":     { ... }, "applovin": { ... }, "ironsource": { ... },
//     "reward":     { "amount": 10, "currency": "Coins" },
//     "load_seconds": 1, "close_seconds": 5 }
// A kind reads true or "ready", false or "not-ready", or "throwing". Unknown names are errors.
// Throws std::invalid_argument with a message naming the problem.
[[nodiscard]] AdInventory parse_ad_inventory(std::string_view json_text);
// Reads and parses the file; throws std::runtime_error (unreadable) or std::invalid_argument.
[[nodiscard]] AdInventory load_ad_inventory(const std::filesystem::path& file);

// One load, show, hide or destroy asked of a network. `shown` is set for shows only: whether an
// ad went (or, for a banner still loading, will go) on screen.
struct AdEvent {
    AdNetwork network = AdNetwork::admob;
    AdKind kind = AdKind::interstitial;
    std::string action;  // "load", "show", "hide", "destroy"
    std::optional<bool> shown;
    friend bool operator==(const AdEvent&, const AdEvent&) = default;
};

// The full-screen test ad on screen.
struct ShownTestAd {
    AdNetwork network = AdNetwork::admob;
    AdKind kind = AdKind::interstitial;
    std::string placement;    // the engine network's placement, else empty
    double seconds_up = 0;    // real seconds since it went up
    double seconds_left = 0;  // until it has been watched to the end (0 once it has)
};

// A banner on screen.
struct TestBanner {
    AdNetwork network = AdNetwork::admob;
    std::string position;     // "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right",
                              // "center"; AppLovin: "x,y" of its AD_POSITION_* words or numbers
    Vec2 anchor{0.5f, 0.0f};  // 0..1 of the screen, (0,0) bottom left
    int width = 320;
    int height = 50;
};

namespace ads_detail {
struct AdSlot;
struct Presentation;
class AdMobNetwork;
class EngineAdNetwork;
class AppLovinNetwork;
class IronSourceNetwork;
}  // namespace ads_detail

class AdNetworkHub final : public detail::System {
public:
    AdNetworkHub(World& world, AdInventory inventory);
    ~AdNetworkHub() override;
    AdNetworkHub(const AdNetworkHub&) = delete;
    AdNetworkHub& operator=(const AdNetworkHub&) = delete;

    // Inventory ------------------------------------------------------------------------------
    [[nodiscard]] AdStock stock(AdNetwork network, AdKind kind) const { return inventory_.get(network, kind); }
    // A change takes effect at once: a loaded ad of a kind that stops being ready is gone; when
    // a kind becomes ready again, each of its ads whose last load failed loads anew (1 s).
    void set_stock(AdNetwork network, AdKind kind, AdStock stock);
    // The simulator's `ad-ready NETWORK KIND true|false`.
    void set_ready(AdNetwork network, AdKind kind, bool ready) {
        set_stock(network, kind, ready ? AdStock::ready : AdStock::not_ready);
    }
    // Replaces the whole inventory (stock changes as set_stock, timings and reward at once).
    void set_inventory(const AdInventory& inventory);
    [[nodiscard]] const AdInventory& inventory() const { return inventory_; }

    // Observation ----------------------------------------------------------------------------
    using Listener = std::function<void(const AdEvent&)>;
    // Listeners run inside the SDK call that caused the event, in the order they were added.
    void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }
    // Every event since construction or the last clear_events().
    [[nodiscard]] const std::vector<AdEvent>& events() const { return events_; }
    void clear_events() { events_.clear(); }

    // What a renderer draws: the full-screen ad on top (others wait their turn) and banners.
    [[nodiscard]] std::optional<ShownTestAd> shown_ad() const;
    [[nodiscard]] std::size_t waiting_ads() const;
    [[nodiscard]] std::vector<TestBanner> banners() const;
    // The close button: takes the shown ad down now. It counts as watched only when it has been
    // up for close_seconds; closed earlier, a rewarded ad pays nothing and an engine ad reports
    // skipped. Its callbacks arrive from the next frame hook.
    void close_shown_ad();
    // Whether a shown ad closes by itself after close_seconds (the simulator; default true).
    void set_auto_close(bool on) { auto_close_ = on; }
    [[nodiscard]] bool auto_close() const { return auto_close_; }

    // The SDKs, as the platform accessors hand them out.
    [[nodiscard]] ads_detail::AdMobNetwork& admob() { return *admob_; }
    [[nodiscard]] ads_detail::EngineAdNetwork& engine() { return *engine_; }
    [[nodiscard]] ads_detail::AppLovinNetwork& applovin() { return *applovin_; }
    [[nodiscard]] ads_detail::IronSourceNetwork& ironsource() { return *ironsource_; }

    // For the networks -----------------------------------------------------------------------
    [[nodiscard]] World& world() const { return world_; }
    [[nodiscard]] std::int64_t now_us() const;
    void emit(AdNetwork network, AdKind kind, std::string_view action, std::optional<bool> shown = std::nullopt);
    // Runs `fn` from the frame hook once `delay_us` of real time has passed (0: the next hook).
    void post(std::int64_t delay_us, std::function<void()> fn);
    void post_now(std::function<void()> fn) { post(0, std::move(fn)); }
    // Ad slots: one loadable ad each.
    void track(const std::shared_ptr<ads_detail::AdSlot>& slot);
    void start_load(const std::shared_ptr<ads_detail::AdSlot>& slot);
    [[nodiscard]] bool ready(const ads_detail::AdSlot& slot) const;
    // A load the game asks for: starts one, unless the slot holds an ad or one is on its way, in
    // which case the request is only told. Returns whether a load started.
    bool ask_load(const std::shared_ptr<ads_detail::AdSlot>& slot);
    // A show the game asks for, as every network's full-screen ad goes: tells it (with whether an
    // ad was ready, and the network `available`), and when one was, takes the ad from its slot
    // and puts `presentation` up as the slot's network and kind. Returns whether it went up.
    bool show(ads_detail::AdSlot& slot, ads_detail::Presentation presentation, bool available = true);
    // Puts a full-screen ad up, or queues it behind the one on screen.
    void present(ads_detail::Presentation presentation);
    [[nodiscard]] bool showing(AdNetwork network) const;

    // System hook: closes an ad whose time is up, then runs every due callback.
    void after_frame_calls(World&) override;

private:
    struct Posted {
        std::int64_t due_us;
        std::uint64_t sequence;
        std::function<void()> fn;
    };
    void go_up();
    void close_front(bool watched);

    World& world_;
    AdInventory inventory_;
    bool auto_close_ = true;
    std::vector<Listener> listeners_;
    std::vector<AdEvent> events_;
    std::vector<Posted> posted_;
    std::uint64_t next_sequence_ = 0;
    std::vector<std::weak_ptr<ads_detail::AdSlot>> slots_;
    std::vector<ads_detail::Presentation> stage_;  // front is on screen
    std::unique_ptr<ads_detail::AdMobNetwork> admob_;
    std::unique_ptr<ads_detail::EngineAdNetwork> engine_;
    std::unique_ptr<ads_detail::AppLovinNetwork> applovin_;
    std::unique_ptr<ads_detail::IronSourceNetwork> ironsource_;
};

// Attaches the four networks to `world` with `inventory`; when they are attached already,
// replaces their inventory. Call it outside a frame (before the first scene, or between frames).
void install_ad_network_hub(World& world, const AdInventory& inventory);
// The attached networks, or null.
[[nodiscard]] AdNetworkHub* find_ad_network_hub(World& world);

}  // namespace cb::runtime
