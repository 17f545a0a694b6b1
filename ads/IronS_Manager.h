// IronS_Manager: the IronSource network. Its application key comes from AdIds.
// Every log line starts with the tag kLogTag, a colon and a blank.
#pragma once

#include <string_view>

#include "platform/ads_ironsource.h"
#include "platform/core.h"

// Keeps no record of loaded ads: each show asks the SDK whether one is ready, and outcomes come
// back through the event handlers below.
class IronS_Manager : public cb::Component {
    CB_COMPONENT(IronS_Manager)
public:
    // Set by the first manager to wake; another can take the place only once this Ref is empty.
    static inline cb::Ref<IronS_Manager> instance;
    static constexpr std::string_view kLogTag = "unity-script";

    bool _showInterstitialAd();
    bool _showRewardedVideoAd();
    void LoadInterstitial();
    // The two ShowIronSource methods drop the result; call the underscore forms to learn whether
    // an ad was ready.
    void ShowIronSourceInterstitial();
    void ShowIronSourceRewardedVideo();

    // Event handlers.
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const cb::ads::IronSourceError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const cb::ads::IronSourceError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const cb::ads::IronSourcePlacement& placement);
    void RewardedVideoAdShowFailedEvent(const cb::ads::IronSourceError& error);
    void RewardedVideoAdClickedEvent(const cb::ads::IronSourcePlacement& placement);

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_start() override;
    void on_app_pause(bool paused) override;

private:
    void Log(std::string_view text);
};
