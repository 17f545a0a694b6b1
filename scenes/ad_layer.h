// The surviving ad object as every scene that reaches the ad layer holds it: the mediation, the
// network identifiers, the four adapters and the reward sink on one root object. The first copy
// registered keeps serving across scene loads; a later scene's copy removes itself.
#pragma once

#include "platform/core.h"

namespace citybus::scenes {

// The names of the remote settings the mediation reads, as the debug panel labels them.
inline constexpr const char* kAdsOffSetting = "Android_Ads";
inline constexpr const char* kInterstitialPrioritySetting = "Android_Priority";
inline constexpr const char* kRewardedPrioritySetting = "Android_RewardedPriority";

cb::Object& build_ad_object(cb::World& world);

}  // namespace citybus::scenes
