// Inside the ad network hub: the loadable ad slot, the full-screen presentation and the four
// SDK implementations. Only runtime/ads and the tests include this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_admob.h"
#include "platform/ads_applovin.h"
#include "platform/ads_engine.h"
#include "platform/ads_ironsource.h"
#include "runtime/ads/ad_network_hub.h"

namespace cb::runtime::ads_detail {

// One loadable ad: an AdMob ad object, an engine placement, an AppLovin or IronSource ad unit.
struct AdSlot {
    // A slot starts idle. EngineAdNetwork and IronSourceNetwork do not write the state themselves:
    // they ask the hub to load or show, and ask it whether the slot is ready.
    enum class State { idle, loading, loaded, failed };
    // Network and kind together are the key for hub lookups such as stock(network, kind), so two
    // slots with the same pair share one stock setting.
    AdNetwork network;
    AdKind kind;
    State state = State::idle;
    std::uint64_t generation = 0;  // a new load or a destroy makes older completions void
    bool destroyed = false;
    // Raised from the frame hook when a load completes: loaded, or failed with a reason.
    std::function<void(bool loaded, bool internal_error)> completed;

    AdSlot(AdNetwork n, AdKind k) : network(n), kind(k) {}
};

// A full-screen ad: raised callbacks when it goes up and when it comes down.
struct Presentation {
    // The engine and IronSource show calls leave network and kind at these defaults and pass the
    // slot beside the presentation, so the slot is the one to trust for both until they are filled
    // in.
    AdNetwork network = AdNetwork::admob;
    AdKind kind = AdKind::interstitial;
    // The engine network writes "video" here when the game gave an empty name; IronSource leaves
    // it empty.
    std::string placement;
    // May be empty, as the engine network sets only closed. Test it before calling, since calling
    // an empty std::function throws.
    std::function<void()> opened;
    // The flag decides the outcome: the engine network turns it into Finished or Skipped, and
    // IronSource raises its ended and rewarded events only when it is true.
    std::function<void(bool watched)> closed;
    std::int64_t up_since_us = -1;
};

// Shortest decimal form of a reward amount ("10", "2.5").
[[nodiscard]] std::string amount_text(double amount);

// --- AdMob --------------------------------------------------------------------------------------
class AdMobNetwork final : public cb::ads::MobileAds {
public:
    explicit AdMobNetwork(AdNetworkHub& hub);
    ~AdMobNetwork() override;
    void Initialize(std::string_view appId) override;
    [[nodiscard]] std::shared_ptr<cb::ads::InterstitialAd> CreateInterstitialAd(std::string_view adUnitId) override;
    [[nodiscard]] cb::ads::RewardBasedVideoAd& RewardBasedVideoAdInstance() override;
    [[nodiscard]] std::shared_ptr<cb::ads::BannerView> CreateBannerView(std::string_view adUnitId, cb::ads::AdSize size,
                                                                        cb::ads::AdPosition position) override;

    [[nodiscard]] bool initialized() const { return initialized_; }
    void collect_banners(std::vector<TestBanner>& out) const;

    // Declared here without a body so that their definitions stay out of the header; shared_ptr
    // and weak_ptr members can be declared on an incomplete type.
    class Interstitial;
    class RewardedVideo;
    class Banner;

private:
    AdNetworkHub& hub_;
    bool initialized_ = false;
    std::shared_ptr<RewardedVideo> rewarded_;
    // Weak, so this list does not keep a banner alive. An entry whose banner is gone locks to
    // null, and a reader has to test for that.
    std::vector<std::weak_ptr<Banner>> banners_;
};

// --- engine ad network ------------------------------------------------------------------------
class EngineAdNetwork final : public cb::ads::Advertisement {
public:
    explicit EngineAdNetwork(AdNetworkHub& hub);
    [[nodiscard]] bool isSupported() const override;
    // Still false right after Initialize returns, until the hub has run the posted callback.
    [[nodiscard]] bool isInitialized() const override { return initialized_; }
    [[nodiscard]] bool isShowing() const override;
    void Initialize(std::string_view gameId, bool testMode) override;
    // Overriding one overload hides the base class's others of the same name; the using
    // declaration below brings them back for callers that hold this type.
    [[nodiscard]] bool IsReady(std::string_view placementId) override;
    void Show(std::string_view placementId, const cb::ads::ShowOptions& options) override;
    using cb::ads::Advertisement::IsReady;

    [[nodiscard]] bool test_mode() const { return test_mode_; }

private:
    // Gives null for a name that is neither empty nor one of the two placements, so callers test
    // it before use.
    [[nodiscard]] std::shared_ptr<AdSlot> slot(std::string_view placementId) const;
    void check_throwing(const AdSlot& slot, const char* what) const;

    AdNetworkHub& hub_;
    // Set when Initialize accepts a call and not cleared afterwards; initialized_ follows later.
    // Either one makes a further Initialize return at once.
    bool initializing_ = false;
    bool initialized_ = false;
    // Only recorded for test_mode(): loading and showing take the same path whatever its value.
    bool test_mode_ = false;
    std::shared_ptr<AdSlot> video_;
    std::shared_ptr<AdSlot> rewarded_video_;
};

// --- AppLovin ---------------------------------------------------------------------------------
class AppLovinNetwork final : public cb::ads::AppLovin {
public:
    explicit AppLovinNetwork(AdNetworkHub& hub);
    void SetSdkKey(std::string_view sdkKey) override { sdk_key_ = std::string(sdkKey); }
    // Takes effect at once and does not look at the key, unlike the engine network, whose flag
    // waits for a posted callback. has_sdk_key() tells separately whether a key was given.
    void InitializeSdk() override { initialized_ = true; }
    // Stored as a string of its own, because the view may point at text that is gone after the
    // call.
    void SetUnityAdListener(std::string_view gameObjectName) override { listener_ = std::string(gameObjectName); }
    void SetRewardedVideoUsername(std::string_view userName) override { user_name_ = std::string(userName); }
    void PreloadInterstitial(std::string_view zoneId) override;
    [[nodiscard]] bool HasPreloadedInterstitial(std::string_view zoneId) override;
    void ShowInterstitial(std::string_view placement) override;
    void LoadRewardedInterstitial(std::string_view zoneId) override;
    [[nodiscard]] bool IsIncentInterstitialReady(std::string_view zoneId) override;
    void ShowRewardedInterstitial(std::string_view placement) override;
    void ShowAd(float x, float y) override;
    void HideAd() override;
    using cb::ads::AppLovin::HasPreloadedInterstitial;
    using cb::ads::AppLovin::IsIncentInterstitialReady;
    using cb::ads::AppLovin::LoadRewardedInterstitial;
    using cb::ads::AppLovin::PreloadInterstitial;
    using cb::ads::AppLovin::ShowInterstitial;
    using cb::ads::AppLovin::ShowRewardedInterstitial;

    [[nodiscard]] bool initialized() const { return initialized_; }
    // Tells only whether a non-empty key was set; the key itself has no accessor here.
    [[nodiscard]] bool has_sdk_key() const { return !sdk_key_.empty(); }
    [[nodiscard]] const std::string& listener() const { return listener_; }
    [[nodiscard]] const std::string& user_name() const { return user_name_; }
    void collect_banners(std::vector<TestBanner>& out) const;

private:
    void send(std::string message);
    void check_throwing(AdKind kind, const char* what) const;

    AdNetworkHub& hub_;
    std::string sdk_key_;
    bool initialized_ = false;
    std::string listener_;
    std::string user_name_;
    std::shared_ptr<AdSlot> interstitial_;
    std::shared_ptr<AdSlot> rewarded_;
    // The banner has no AdSlot, unlike the interstitial and the rewarded ad: its state is this
    // flag and a position.
    bool banner_visible_ = false;
    float banner_x_ = 0;
    float banner_y_ = 0;
};

// --- IronSource -------------------------------------------------------------------------------
class IronSourceNetwork final : public cb::ads::IronSource,
                                private cb::ads::IronSourceAgent,
                                private cb::ads::IronSourceConfig {
public:
    explicit IronSourceNetwork(AdNetworkHub& hub);
    // The agent and config interfaces are private bases, so outside code cannot convert to them
    // and has to come through these two accessors, which return this same object.
    [[nodiscard]] cb::ads::IronSourceAgent& Agent() override { return *this; }
    [[nodiscard]] cb::ads::IronSourceConfig& Config() override { return *this; }
    // Hands out the member itself, so handlers added through it are the ones the ad callbacks
    // raise.
    [[nodiscard]] cb::ads::IronSourceEvents& Events() override { return events_; }

    [[nodiscard]] bool initialized() const { return initialized_; }
    [[nodiscard]] bool client_side_callbacks() const { return client_side_; }
    [[nodiscard]] bool paused() const { return paused_; }
    // Like the pause and client-side flags, this only reports that the call was made; loads and
    // shows do not consult it.
    [[nodiscard]] bool integration_validated() const { return validated_; }

private:
    // IronSourceConfig
    void setClientSideCallbacks(bool on) override { client_side_ = on; }
    // IronSourceAgent
    [[nodiscard]] std::string getAdvertiserId() override;
    void validateIntegration() override { validated_ = true; }
    void init(std::string_view appKey) override;
    void loadInterstitial() override;
    [[nodiscard]] bool isInterstitialReady() override;
    void showInterstitial() override;
    [[nodiscard]] bool isRewardedVideoAvailable() override;
    void showRewardedVideo() override;
    void onApplicationPause(bool paused) override { paused_ = paused; }

    AdNetworkHub& hub_;
    cb::ads::IronSourceEvents events_;
    bool client_side_ = false;
    bool validated_ = false;
    // Set by the first init, which also stores the app key and starts the rewarded load; a later
    // init returns early, so its key is ignored.
    bool initialized_ = false;
    bool paused_ = false;
    std::string app_key_;
    std::shared_ptr<AdSlot> interstitial_;
    std::shared_ptr<AdSlot> rewarded_;
};

}  // namespace cb::runtime::ads_detail
