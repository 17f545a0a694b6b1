/*
 * Builds the ad object in one call: each component is added and its scene settings are copied in,
 * so the network identifiers sit in AdIds and the SDK key on ApplovinController.
 */
#include "ads/AdsObject.h"

#include "ads/AdIds.h"
#include "ads/AdMobAdapter.h"
#include "ads/AdsLoader.h"
#include "ads/ApplovinController.h"
#include "ads/EngineAdsAdapter.h"
#include "ads/IronS_Manager.h"
#include "ads/OnRewardedComplete.h"

cb::Object& CreateAdsObject(cb::World& world, const AdsObjectSettings& s, std::string name) {
    cb::Object& o = world.create(std::move(name));
    auto& loader = o.add<AdsLoader>();
    loader.AdsOnOff = s.AdsOnOff;
    loader.InterstitialPriority = s.InterstitialPriority;
    loader.RewardedPriority = s.RewardedPriority;
    // AdMobAdapter reads its identifiers in on_start through AdIds::_instance, so they must be
    // filled in before it starts.
    auto& ids = o.add<AdIds>();
    ids.AdmobAppId = s.AdmobAppId;
    ids.AdmobBannerId = s.AdmobBannerId;
    ids.AdmobInterstitialId = s.AdmobInterstitialId;
    ids.AdmobRewardedVideoId = s.AdmobRewardedVideoId;
    ids.EngineAdsId = s.EngineAdsId;
    ids.IronSourceAdId = s.IronSourceAdId;
    o.add<AdMobAdapter>();
    o.add<EngineAdsAdapter>().enableTestMode = s.enableTestMode;
    o.add<ApplovinController>().SdkKey = s.ApplovinSdkKey;
    o.add<IronS_Manager>();
    o.add<OnRewardedComplete>();
    return o;
}
