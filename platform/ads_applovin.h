// The AppLovin SDK as the game sees it: SDK key, initialisation, the event listener named by its
// scene object, the rewarded user name, interstitial and rewarded-interstitial preload, ready
// tests and shows, and its banner. Zones are named by id; an empty id is the default.
//
// Game code reaches it through cb::ads::applovin(world). The SDK reports what happens as text
// messages ("LOADEDINTER", "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO|10|Coins", ...) to the
// operation onAppLovinEventReceived of the components on the listener object, on the main thread
// from the runtime's frame hook. The ready tests and shows, and ShowAd, may throw std::exception
// when the network fails; ads/ApplovinController and AdsLoader's banner catch it.
#pragma once

#include <string_view>

namespace cb {
class World;
}

namespace cb::ads {

// Implemented by a component that receives the SDK's event messages.
class AppLovinEventListener {
public:
    virtual ~AppLovinEventListener() = default;
    virtual void onAppLovinEventReceived(std::string_view ev) = 0;
};

class AppLovin {
public:
    // Banner positions for ShowAd: one of the three horizontal and one of the three vertical.
    static constexpr float AD_POSITION_CENTER = -10000;
    static constexpr float AD_POSITION_LEFT = -20000;
    static constexpr float AD_POSITION_RIGHT = -30000;
    static constexpr float AD_POSITION_TOP = -40000;
    static constexpr float AD_POSITION_BOTTOM = -50000;

    virtual ~AppLovin() = default;
    virtual void SetSdkKey(std::string_view sdkKey) = 0;
    virtual void InitializeSdk() = 0;
    // Event messages go to the active scene object of this name.
    virtual void SetUnityAdListener(std::string_view gameObjectName) = 0;
    virtual void SetRewardedVideoUsername(std::string_view userName) = 0;

    virtual void PreloadInterstitial(std::string_view zoneId) = 0;
    void PreloadInterstitial() { PreloadInterstitial(std::string_view{}); }
    [[nodiscard]] virtual bool HasPreloadedInterstitial(std::string_view zoneId) = 0;
    [[nodiscard]] bool HasPreloadedInterstitial() { return HasPreloadedInterstitial(std::string_view{}); }
    virtual void ShowInterstitial(std::string_view placement) = 0;
    void ShowInterstitial() { ShowInterstitial(std::string_view{}); }

    virtual void LoadRewardedInterstitial(std::string_view zoneId) = 0;
    void LoadRewardedInterstitial() { LoadRewardedInterstitial(std::string_view{}); }
    [[nodiscard]] virtual bool IsIncentInterstitialReady(std::string_view zoneId) = 0;
    [[nodiscard]] bool IsIncentInterstitialReady() { return IsIncentInterstitialReady(std::string_view{}); }
    virtual void ShowRewardedInterstitial(std::string_view placement) = 0;
    void ShowRewardedInterstitial() { ShowRewardedInterstitial(std::string_view{}); }

    // Places the banner (AD_POSITION_* constants) and shows it; HideAd takes it away.
    virtual void ShowAd(float x, float y) = 0;
    virtual void HideAd() = 0;
};

// The AppLovin SDK of `world` (implemented by the runtime's test ad networks).
[[nodiscard]] AppLovin& applovin(World& world);

}  // namespace cb::ads
