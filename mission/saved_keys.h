// Every key the game keeps in the preference store, named once. Game code reads and writes the
// store only through these names, so that a key text is never spelled twice.
//
// Every value is a 32-bit integer except "IsFreeCash", which holds a string. A plain read yields 0
// for an absent key. Presence is tested on "Level", "CarControl" and "StarSprite0" only.
//
// Also here: the mission scene's first-run initialisation, and the changes of the coin balance
// that the mission play makes (mission reward, fuel bought at a station, a paid rewarded ad).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace saved_keys {

// Mission progress: 0, 1, 2 are the fixed levels, 3 and above random missions. Stops at 3.
inline constexpr std::string_view Level = "Level";
// Index of the selected bus in every bus list (garage, mission scene, free roam).
inline constexpr std::string_view WeaponNo = "WeaponNo";
// On-screen control mode: 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick.
inline constexpr std::string_view CarControl = "CarControl";
// Music switch: 1 off, 0 on.
inline constexpr std::string_view MenuSound = "MenuSound";
// Click-sound switch of the menu: 1 off, 0 on.
inline constexpr std::string_view GameSound = "GameSound";
// The coin balance; it can become slightly negative after a long refuel.
inline constexpr std::string_view TotalCoins = "TotalCoins";
inline constexpr std::string_view TotalStars = "TotalStars";
inline constexpr std::string_view TotalDiamonds = "TotalDiamonds";
// 1 once the six series unlock keys were written.
inline constexpr std::string_view Onetime = "Onetime";
// Index of the level series last opened in the level selection.
inline constexpr std::string_view SeriesNumber = "SeriesNumber";
// The index the scene "ZADorav" is started with.
inline constexpr std::string_view LevelNo = "LevelNo";
inline constexpr std::string_view Privacypolicycheck = "Privacypolicycheck";
// 1 while a rewarded ad asked for coins is pending.
inline constexpr std::string_view FreeCash = "FreeCash";
// The one string key: "Yes", written together with "FreeCash".
inline constexpr std::string_view IsFreeCash = "IsFreeCash";
inline constexpr std::string_view IsFreeCashValue = "Yes";
// Reward kind of the rewarded ad being asked for; only 0 (coins) is written.
inline constexpr std::string_view RewardID = "RewardID";
// Interstitial request counters of the remote ordering modes 22 to 26.
inline constexpr std::string_view AdsCountOne = "AdsCountOne";
inline constexpr std::string_view AdsCountTwo = "AdsCountTwo";
inline constexpr std::string_view AdsCountthree = "AdsCountthree";
inline constexpr std::string_view AdsCountfour = "AdsCountfour";
inline constexpr std::string_view AdsCountfive = "AdsCountfive";
// Rewarded request counters of the same modes.
inline constexpr std::string_view RewardedAdsCountOne = "RewardedAdsCountOne";
inline constexpr std::string_view RewardedAdsCountTwo = "RewardedAdsCountTwo";
inline constexpr std::string_view RewardedAdsCountthree = "RewardedAdsCountthree";
inline constexpr std::string_view RewardedAdsCountfour = "RewardedAdsCountfour";
inline constexpr std::string_view RewardedAdsCountfive = "RewardedAdsCountfive";
// Rotating slot of the cross-promotion screen.
inline constexpr std::string_view CrosPromoValue = "CrosPromoValue";

// The numbered keys: thirty star records, six series unlock keys, six last-level keys.
inline constexpr int StarSpriteCount = 30;
inline constexpr int SeriesCount = 6;
inline std::string StarSprite(int i) { return "StarSprite" + std::to_string(i); }
inline std::string UnlockLevel(int i) { return "UnlockLevel" + std::to_string(i); }
inline std::string LevelNo_(int i) { return "LevelNo_" + std::to_string(i); }

// The first fixed level index that is no longer a fixed level.
inline constexpr std::int32_t FirstRandomLevel = 3;

// First start of the mission scene: when "Level" is absent, write "Level" = 0 and then
// "WeaponNo" = 0, before either is read. The first mission is therefore always driven with bus 0.
inline void init_mission_first_run(cb::Prefs& prefs) {
    if (prefs.has_key(Level)) return;
    prefs.set_int(Level, 0);
    prefs.set_int(WeaponNo, 0);
}

// Adds to a balance without wrapping round: a sum beyond the 32-bit range stops at its end.
[[nodiscard]] inline std::int32_t add_saturated(std::int32_t balance, std::int64_t change) {
    const std::int64_t sum = static_cast<std::int64_t>(balance) + change;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// Read, change, write of "TotalCoins".
inline void change_coins(cb::Prefs& prefs, std::int64_t change) {
    prefs.set_int(TotalCoins, add_saturated(prefs.get_int(TotalCoins), change));
}

// A completed mission pays its reward (never negative).
inline void pay_mission_reward(cb::Prefs& prefs, std::int32_t coins) { change_coins(prefs, coins < 0 ? 0 : coins); }

// What one frame of refuelling costs: 200 coins a second of frame time, rounded to the nearest
// integer with ties to even (3 a frame at 60 frames a second, 7 at 30, 2 at 80). The product is
// taken in single precision like the frame time itself, so 0.0125 s gives the tie 2.5 and not a
// hair above it.
[[nodiscard]] inline std::int64_t refuel_cost(float frame_time) {
    const float cost = std::nearbyint(200.0f * frame_time);
    if (std::isnan(cost)) return 0;  // a frame time that is not a number costs nothing
    if (cost > 1e12f) return static_cast<std::int64_t>(1e12);
    if (cost < -1e12f) return static_cast<std::int64_t>(-1e12);
    return static_cast<std::int64_t>(cost);
}

// One frame of refuelling at a station takes its cost from the balance.
inline void charge_refuel(cb::Prefs& prefs, float frame_time) { change_coins(prefs, -refuel_cost(frame_time)); }

// The coins a watched rewarded ad pays while "FreeCash" is 1.
inline constexpr std::int32_t RewardedAdCoins = 1000;
inline void pay_rewarded_ad(cb::Prefs& prefs) { change_coins(prefs, RewardedAdCoins); }

// The garage's coin reward.
inline constexpr std::int32_t GarageRewardCoins = 100;
inline void pay_garage_reward(cb::Prefs& prefs) { change_coins(prefs, GarageRewardCoins); }

// A purchase takes its price from the balance; returns the balance left.
inline std::int32_t pay_price(cb::Prefs& prefs, std::int32_t price) {
    change_coins(prefs, -static_cast<std::int64_t>(price));
    return prefs.get_int(TotalCoins);
}

}  // namespace saved_keys
