#include "ads/AdsLoader.h"

#include "platform/device.h"

void AdsLoader::on_wake() {
    if (!cb::register_first(instance, this)) world().destroy(object());
    world().keep_across_loads(object());
}

void AdsLoader::on_start() { world().device().set_sleep_timeout(cb::kSleepNever); }

// The bodies below are filled in with the adapters (Parts 3.1 to 3.4).
void AdsLoader::Show_IntersitialAds() {}
void AdsLoader::Show_NonSkipableRewarded() {}
void AdsLoader::RewardedAdOnly() {}
void AdsLoader::ShowBanner_Top() {}
void AdsLoader::ShowBanner_TopLeft() {}
void AdsLoader::ShowBanner_TopRight() {}
void AdsLoader::ShowBanner_Bottom() {}
void AdsLoader::ShowBanner_BottomLeft() {}
void AdsLoader::ShowBanner_BottomRight() {}
void AdsLoader::ShowBanner_Center() {}
void AdsLoader::ShowBanner() {}
void AdsLoader::HideBanner() {}
void AdsLoader::DestroyBanners() {}
void AdsLoader::ShowEngineAds_VideoAd() {}
void AdsLoader::ShowEngineAds_RewardedVideo() {}
void AdsLoader::ShowAdmob_Onnly() {}
void AdsLoader::ShowAdmob_Rewarded() {}
void AdsLoader::ShowApplovinBannerAd() {}
void AdsLoader::ShowApplovinInterstitialAd() {}
void AdsLoader::ShowApplovinRewarded() {}
void AdsLoader::ShowIronSourceInterstitial() {}
void AdsLoader::ShowIronSourceRewarded() {}
void AdsLoader::FreeCash() {}

const cb::OperationTable& AdsLoader::operations() const {
    static const cb::OperationTable table{
        cb::op("Show_IntersitialAds", &AdsLoader::Show_IntersitialAds),
        cb::op("Show_NonSkipableRewarded", &AdsLoader::Show_NonSkipableRewarded),
        cb::op("RewardedAdOnly", &AdsLoader::RewardedAdOnly),
        cb::op("ShowBanner_Top", &AdsLoader::ShowBanner_Top),
        cb::op("ShowBanner_TopLeft", &AdsLoader::ShowBanner_TopLeft),
        cb::op("ShowBanner_TopRight", &AdsLoader::ShowBanner_TopRight),
        cb::op("ShowBanner_Bottom", &AdsLoader::ShowBanner_Bottom),
        cb::op("ShowBanner_BottomLeft", &AdsLoader::ShowBanner_BottomLeft),
        cb::op("ShowBanner_BottomRight", &AdsLoader::ShowBanner_BottomRight),
        cb::op("ShowBanner_Center", &AdsLoader::ShowBanner_Center),
        cb::op("ShowBanner", &AdsLoader::ShowBanner),
        cb::op("HideBanner", &AdsLoader::HideBanner),
        cb::op("DestroyBanners", &AdsLoader::DestroyBanners),
        cb::op("ShowEngineAds_VideoAd", &AdsLoader::ShowEngineAds_VideoAd),
        cb::op("ShowEngineAds_RewardedVideo", &AdsLoader::ShowEngineAds_RewardedVideo),
        cb::op("ShowAdmob_Onnly", &AdsLoader::ShowAdmob_Onnly),
        cb::op("ShowAdmob_Rewarded", &AdsLoader::ShowAdmob_Rewarded),
        cb::op("ShowApplovinBannerAd", &AdsLoader::ShowApplovinBannerAd),
        cb::op("ShowApplovinInterstitialAd", &AdsLoader::ShowApplovinInterstitialAd),
        cb::op("ShowApplovinRewarded", &AdsLoader::ShowApplovinRewarded),
        cb::op("ShowIronSourceInterstitial", &AdsLoader::ShowIronSourceInterstitial),
        cb::op("ShowIronSourceRewarded", &AdsLoader::ShowIronSourceRewarded),
        cb::op("FreeCash", &AdsLoader::FreeCash),
    };
    return table;
}
