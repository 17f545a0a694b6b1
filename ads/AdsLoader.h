// AdsLoader: the one component through which the game asks for ads.
// It lives on the object that survives scene loads; the first one registered keeps serving and
// later copies destroy their own object. Every caller goes through AdsLoader::instance.
#pragma once

#include <string>

#include "platform/core.h"

class AdsLoader : public cb::Component {
    CB_COMPONENT(AdsLoader)
public:
    static inline cb::Ref<AdsLoader> instance;

    // Names of the remote settings (scene data): the ads-off boolean and the two priorities.
    std::string AdsOnOff;
    std::string InterstitialPriority;
    std::string RewardedPriority;

    // Waterfalls.
    void Show_IntersitialAds();
    void Show_NonSkipableRewarded();
    void RewardedAdOnly();

    // Banners, all from AdMob.
    void ShowBanner_Top();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_Bottom();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void ShowBanner();
    void HideBanner();
    void DestroyBanners();

    // Single-network operations: platform gate only.
    void ShowEngineAds_VideoAd();
    void ShowEngineAds_RewardedVideo();
    void ShowAdmob_Onnly();
    void ShowAdmob_Rewarded();
    void ShowApplovinBannerAd();
    void ShowApplovinInterstitialAd();
    void ShowApplovinRewarded();
    void ShowIronSourceInterstitial();
    void ShowIronSourceRewarded();

    // Arms the coin reward and runs the rewarded waterfall.
    void FreeCash();

    // The networks of the waterfalls, and which of the two waterfalls runs.
    enum class Network { AdMob, Engine, AppLovin, IronSource };
    enum class Waterfall { Interstitial, Rewarded };

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_start() override;

private:
    [[nodiscard]] bool PlatformShowsAds() const;
    [[nodiscard]] bool AdsSwitchedOff() const;
    void RunWaterfall(Waterfall waterfall);
    void RunOrder(int row, Waterfall waterfall);
    bool TryNetwork(Network network, Waterfall waterfall);
};
