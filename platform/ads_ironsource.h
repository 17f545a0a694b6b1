// The IronSource SDK as the game sees it: its configuration, its agent and its fourteen events,
// with their error (code, description) and placement (reward name) arguments.
//
// Game code reaches it through cb::ads::ironsource(world). Events are raised on the main thread
// from the runtime's frame hook, never inside the agent call that caused them. Rewarded videos
// load by themselves once the agent is initialised, and again after each show.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/ads_event.h"

namespace cb {
class World;
}

namespace cb::ads {

class IronSourceError {
public:
    IronSourceError(int code, std::string description) : code_(code), description_(std::move(description)) {}
    [[nodiscard]] int getCode() const { return code_; }
    [[nodiscard]] int getErrorCode() const { return code_; }
    [[nodiscard]] const std::string& getDescription() const { return description_; }

private:
    int code_;
    std::string description_;
};

class IronSourcePlacement {
public:
    IronSourcePlacement(std::string placementName, std::string rewardName, int rewardAmount)
        : placement_name_(std::move(placementName)),
          reward_name_(std::move(rewardName)),
          reward_amount_(rewardAmount) {}
    [[nodiscard]] const std::string& getPlacementName() const { return placement_name_; }
    [[nodiscard]] const std::string& getRewardName() const { return reward_name_; }
    [[nodiscard]] int getRewardAmount() const { return reward_amount_; }

private:
    std::string placement_name_;
    std::string reward_name_;
    int reward_amount_;
};

class IronSourceConfig {
public:
    virtual ~IronSourceConfig() = default;
    virtual void setClientSideCallbacks(bool on) = 0;
};

class IronSourceAgent {
public:
    virtual ~IronSourceAgent() = default;
    [[nodiscard]] virtual std::string getAdvertiserId() = 0;
    virtual void validateIntegration() = 0;
    virtual void init(std::string_view appKey) = 0;
    virtual void loadInterstitial() = 0;
    [[nodiscard]] virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;
    [[nodiscard]] virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo() = 0;
    virtual void onApplicationPause(bool paused) = 0;
};

struct IronSourceEvents {
    Event<> onInterstitialAdReadyEvent;
    Event<const IronSourceError&> onInterstitialAdLoadFailedEvent;
    Event<> onInterstitialAdShowSucceededEvent;
    Event<const IronSourceError&> onInterstitialAdShowFailedEvent;
    Event<> onInterstitialAdClickedEvent;
    Event<> onInterstitialAdOpenedEvent;
    Event<> onInterstitialAdClosedEvent;
    Event<> onRewardedVideoAdOpenedEvent;
    Event<> onRewardedVideoAdClosedEvent;
    Event<> onRewardedVideoAdStartedEvent;
    Event<> onRewardedVideoAdEndedEvent;
    Event<const IronSourcePlacement&> onRewardedVideoAdRewardedEvent;
    Event<const IronSourceError&> onRewardedVideoAdShowFailedEvent;
    Event<const IronSourcePlacement&> onRewardedVideoAdClickedEvent;
};

// The SDK itself: IronSource.Agent, IronSourceConfig.Instance and IronSourceEvents.
class IronSource {
public:
    virtual ~IronSource() = default;
    [[nodiscard]] virtual IronSourceAgent& Agent() = 0;
    [[nodiscard]] virtual IronSourceConfig& Config() = 0;
    [[nodiscard]] virtual IronSourceEvents& Events() = 0;
};

// The IronSource SDK of `world` (implemented by the runtime's test ad networks).
[[nodiscard]] IronSource& ironsource(World& world);

}  // namespace cb::ads
