// ApplovinController: the AppLovin network. The SDK key is a scene setting; the SDK
// delivers its event messages to onAppLovinEventReceived of the components on this object.
#pragma once

#include <string>
#include <string_view>

#include "platform/ads_applovin.h"
#include "platform/core.h"

class ApplovinController : public cb::Component, public cb::ads::AppLovinEventListener {
    CB_COMPONENT(ApplovinController)
public:
    static inline cb::Ref<ApplovinController> instance;

    std::string SdkKey;  // the AppLovin SDK key (86 characters), a setting; never logged
    // True when a rewarded load was asked because none was ready; false when one is shown.
    bool IsPreloadingRewardedVideo = false;

    bool _ShowInterstitial();
    bool _ShowRewardedInterstitial();
    void onAppLovinEventReceived(std::string_view ev) override;
    void Log(std::string_view message);

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;

private:
    void ShowInterstitialOperation() { _ShowInterstitial(); }
    void ShowRewardedInterstitialOperation() { _ShowRewardedInterstitial(); }
};
