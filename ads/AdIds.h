// AdIds: the network identifiers, all scene settings. The adapters read them from
// the registered _instance when they start; nothing logs them.
#pragma once

#include <string>

#include "platform/core.h"

class AdIds : public cb::Component {
    CB_COMPONENT(AdIds)
public:
    static inline cb::Ref<AdIds> _instance;

    std::string AdmobAppId;            // AdMob application id
    std::string AdmobBannerId;         // AdMob ad unit of the banner
    std::string AdmobInterstitialId;   // AdMob ad unit of interstitials
    std::string AdmobRewardedVideoId;  // AdMob ad unit of rewarded videos
    std::string EngineAdsId;           // game id of the engine ad network
    std::string IronSourceAdId;        // IronSource application key

protected:
    void on_wake() override;
};
