// AdMobAdapter: the AdMob network. It owns the game's only banner, keeps an
// interstitial and the shared rewarded video loading, and shows them on request. Show
// operations return true only when they put a loaded ad on screen.
#pragma once

#include <memory>

#include "platform/ads_admob.h"
#include "platform/core.h"

class AdMobAdapter : public cb::Component {
    CB_COMPONENT(AdMobAdapter)
public:
    static inline cb::Ref<AdMobAdapter> instance;

    std::shared_ptr<cb::ads::BannerView> bannerView;          // created once at start
    std::shared_ptr<cb::ads::InterstitialAd> interstitial;    // replaced by every interstitial request
    cb::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the SDK's shared rewarded video
    cb::ads::AdRequest request_reward;
    cb::ads::AdRequest request_Inter;
    cb::ads::AdRequest request_Banner;

    // Loads.
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    [[nodiscard]] cb::ads::AdRequest CreateAdRequest() const;

    // Shows (the show contract).
    bool _ShowInterstitial();
    bool _ShowRewardBasedVideo();

    // The one banner.
    void ShowBanner();
    void ShowBanner_Top();
    void ShowBanner_Bottom();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void HideBanner();
    void DestroyBanner();

    // Event handlers: one log line each; the rewarded one also pays.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const cb::ads::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const cb::ads::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;

private:
    void SubscribeInterstitial();
    void MoveAndShowBanner(cb::ads::AdPosition position);
};
