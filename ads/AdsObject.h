// The surviving ad object as a scene builds it: AdsLoader, AdIds, the four adapters and
// OnRewardedComplete on one root object (DESIGN.md, scene conventions). Every scene that reaches
// the ad layer builds its own copy; the first one registered keeps serving and later copies
// remove themselves. The settings are scene data: the remote-setting names, the network
// identifiers and the AppLovin SDK key.
#pragma once

#include <string>

#include "platform/core.h"

struct AdsObjectSettings {
    // Names of the remote settings the mediation reads.
    std::string AdsOnOff = "Android_Ads";
    std::string InterstitialPriority = "Android_Priority";
    std::string RewardedPriority = "Android_RewardedPriority";
    // Network identifiers (AdIds) and the AppLovin SDK key (ApplovinController).
    std::string AdmobAppId;
    std::string AdmobBannerId;
    std::string AdmobInterstitialId;
    std::string AdmobRewardedVideoId;
    std::string EngineAdsId;
    std::string IronSourceAdId;
    std::string ApplovinSdkKey;
    bool enableTestMode = false;  // EngineAdsAdapter
};

// Creates the object named `name` (a root) with its seven components and their settings.
cb::Object& CreateAdsObject(cb::World& world, const AdsObjectSettings& settings, std::string name = "AdsLoader");
