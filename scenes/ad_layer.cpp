#include "scenes/ad_layer.h"

#include <string>

#include "ads/AdsObject.h"

namespace citybus::scenes {

namespace {
// The identifiers are the test networks' own: plainly not those of a published game.
AdsObjectSettings test_settings() {
    AdsObjectSettings s;
    s.AdsOnOff = kAdsOffSetting;
    s.InterstitialPriority = kInterstitialPrioritySetting;
    s.RewardedPriority = kRewardedPrioritySetting;
    s.AdmobAppId = "test-admob-app";
    s.AdmobBannerId = "test-admob-banner";
    s.AdmobInterstitialId = "test-admob-interstitial";
    s.AdmobRewardedVideoId = "test-admob-rewarded";
    s.EngineAdsId = "test-engine-game";
    s.IronSourceAdId = "test-ironsource-app";
    // The SDK key has 86 characters; this one says what it is and pads the rest.
    s.ApplovinSdkKey = "test-applovin-sdk-key-";
    s.ApplovinSdkKey.resize(86, '0');
    s.enableTestMode = true;
    return s;
}
}  // namespace

cb::Object& build_ad_object(cb::World& world) { return CreateAdsObject(world, test_settings(), "AdsLoader"); }

}  // namespace citybus::scenes
