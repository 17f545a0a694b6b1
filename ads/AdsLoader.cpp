/*
 * Picks which ad network gets to show an ad. A waterfall call passes the platform gate and the
 * remote off switch, then a remote priority p selects an order: 0 to 21 name a row of kOrders
 * directly, 22 to 26 name a rotation whose stored counter chooses the row. RunOrder asks the
 * networks of that row in turn until one reports that it showed an ad. Banner show and hide calls
 * pass the same gates but go to AdMob only, and the single-network calls skip the off switch and
 * the priorities.
 */
#include "ads/AdsLoader.h"
#include "mission/saved_keys.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "ads/AdMobAdapter.h"
#include "ads/ApplovinController.h"
#include "ads/EngineAdsAdapter.h"
#include "ads/IronS_Manager.h"
#include "platform/ads_applovin.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/remote_settings.h"

namespace {

using Network = AdsLoader::Network;
using Waterfall = AdsLoader::Waterfall;

// The order table, the same for both waterfalls: rows 0 to 21.
struct Order {
    std::array<Network, 4> networks;
    int count;
};
// One-letter names let a row read as an order: {M, E, L, I} asks AdMob, the engine, AppLovin and
// then IronSource.
constexpr Network M = Network::AdMob;
constexpr Network E = Network::Engine;
constexpr Network L = Network::AppLovin;
constexpr Network I = Network::IronSource;
// The row number is the array index and also the remote priority value, and the rotations refer to
// it too, so moving a row changes what all of them select. Rows 20 and 21 fill their last two
// slots with M only to complete the array; count 2 keeps those slots from being tried.
constexpr std::array<Order, 22> kOrders{{
    {{M, E, L, I}, 4},  // 0
    {{M, L, E, I}, 4},  // 1
    {{M, I, E, L}, 4},  // 2
    {{M, I, L, E}, 4},  // 3
    {{M, L, I, E}, 4},  // 4
    {{E, M, L, I}, 4},  // 5
    {{E, L, M, I}, 4},  // 6
    {{E, I, M, L}, 4},  // 7
    {{E, I, L, M}, 4},  // 8
    {{E, L, I, M}, 4},  // 9
    {{L, E, M, I}, 4},  // 10
    {{L, M, E, I}, 4},  // 11
    {{L, I, E, M}, 4},  // 12
    {{L, I, M, E}, 4},  // 13
    {{L, M, I, E}, 4},  // 14
    {{I, M, L, E}, 4},  // 15
    {{I, L, M, E}, 4},  // 16
    {{I, E, M, L}, 4},  // 17
    {{I, E, L, M}, 4},  // 18
    {{I, L, E, M}, 4},  // 19
    {{M, E, M, M}, 2},  // 20: AdMob, engine only
    {{E, M, M, M}, 2},  // 21: engine, AdMob only
}};

// One entry of a rotation row: the order to run (or none) and whether the counter is set back
// to 0 before it runs.
struct Step {
    int row;  // -1: nothing
    bool reset;
};
// A step with row -1 ends the call after the counter has been stored, without an ad or a log line.
constexpr Step kNothing{-1, false};

// A rotation row (P = 22 to 26): its counter and the entries for n = 1, 2, 3 and 4 or more.
struct Rotation {
    std::string_view counter;
    std::array<Step, 4> steps;
};

// Indexed by p - 22. With p = 22 and a counter at 0, the first two calls run row 0 and the third
// runs row 5 and sets the counter back, so the fourth call starts over with row 0.
constexpr std::array<Rotation, 5> kInterstitialRotations{{
    {saved_keys::AdsCountOne, {{{0, false}, {0, false}, {5, true}, {5, true}}}},      // 22: 0, 0, 5
    {saved_keys::AdsCountTwo, {{{0, false}, {5, true}, kNothing, kNothing}}},         // 23: 0, 5
    {saved_keys::AdsCountthree, {{{11, false}, {11, false}, {1, true}, {1, true}}}},  // 24: 11, 11, 1
    {saved_keys::AdsCountfour, {{{11, false}, {1, true}, kNothing, kNothing}}},       // 25: 11, 1
    {saved_keys::AdsCountfive, {{{0, false}, {11, false}, {5, true}, kNothing}}},     // 26: 0, 11, 5
}};

// Same layout, with other orders and counters. For p = 26 three calls start with the engine (row
// 6), AppLovin (row 10) and AdMob (row 1), and the third sets the counter back.
constexpr std::array<Rotation, 5> kRewardedRotations{{
    {saved_keys::RewardedAdsCountOne, {{{6, false}, {6, false}, {10, true}, {10, true}}}},    // 22: 6, 6, 10
    {saved_keys::RewardedAdsCountTwo, {{{6, false}, {10, true}, kNothing, kNothing}}},        // 23: 6, 10
    {saved_keys::RewardedAdsCountthree, {{{10, false}, {10, false}, {6, true}, {6, true}}}},  // 24: 10, 10, 6
    {saved_keys::RewardedAdsCountfour, {{{10, false}, {6, true}, kNothing, kNothing}}},       // 25: 10, 6
    {saved_keys::RewardedAdsCountfive, {{{6, false}, {10, false}, {1, true}, kNothing}}},     // 26: 6, 10, 1
}};

}  // namespace

// Registration and start ----------------------------------------------------------------------

void AdsLoader::on_wake() {
    if (!cb::register_first(instance, this)) world().destroy(object());
    world().keep_across_loads(object());
}

void AdsLoader::on_start() { world().device().set_sleep_timeout(cb::kSleepNever); }

// Gates -----------------------------------------------------------------------------------------

bool AdsLoader::PlatformShowsAds() const {
    const cb::DevicePlatform p = world().device().platform();
    return p == cb::DevicePlatform::android || p == cb::DevicePlatform::ios;
}

// AdsOnOff holds the name of the setting; true under that name stops the ads.
bool AdsLoader::AdsSwitchedOff() const { return world().remote().get_bool(AdsOnOff); }

// Waterfalls ------------------------------------------------------------------------------------

void AdsLoader::Show_IntersitialAds() { RunWaterfall(Waterfall::Interstitial); }
void AdsLoader::Show_NonSkipableRewarded() { RunWaterfall(Waterfall::Rewarded); }
// Runs the same waterfall as Show_NonSkipableRewarded; FreeCash enters here.
void AdsLoader::RewardedAdOnly() { RunWaterfall(Waterfall::Rewarded); }

void AdsLoader::RunWaterfall(Waterfall waterfall) {
    // Both gates come before the counter, so a blocked call does not move a rotation on.
    if (!PlatformShowsAds()) return;
    if (AdsSwitchedOff()) return;
    const int p =
        world().remote().get_int(waterfall == Waterfall::Interstitial ? InterstitialPriority : RewardedPriority);
    // A priority outside 0 to 26 shows nothing; the check also keeps the index p - 22 within the
    // five rotations.
    if (p < 0 || p > 26) return;
    if (p <= 21) {
        RunOrder(p, waterfall);
        return;
    }
    const Rotation& rotation =
        (waterfall == Waterfall::Interstitial ? kInterstitialRotations
                                              : kRewardedRotations)[static_cast<std::size_t>(p - 22)];
    cb::Prefs& prefs = world().prefs();
    // Added in 64 bits because INT32_MAX + 1 would overflow an int. A stored 2147483647 becomes
    // INT32_MIN, and the call then ends at the n < 1 check.
    const std::int64_t next = static_cast<std::int64_t>(prefs.get_int(rotation.counter)) + 1;
    prefs.set_int(rotation.counter, static_cast<std::int32_t>(next > INT32_MAX ? INT32_MIN : next));
    const int n = prefs.get_int(rotation.counter);
    if (n < 1) return;
    // n = 1, 2 and 3 use entries 0, 1 and 2; 4 or more shares entry 3.
    const Step& step = rotation.steps[static_cast<std::size_t>(n >= 4 ? 3 : n - 1)];
    if (step.row < 0) return;
    // Set back before the order runs, so the rotation restarts even if no network has an ad.
    if (step.reset) prefs.set_int(rotation.counter, 0);
    RunOrder(step.row, waterfall);
}

void AdsLoader::RunOrder(int row, Waterfall waterfall) {
    const Order& order = kOrders[static_cast<std::size_t>(row)];
    // A true result ends the loop, so at most one network reports a shown ad per call; those
    // behind it are not asked and start no load.
    for (int i = 0; i < order.count; ++i)
        if (TryNetwork(order.networks[static_cast<std::size_t>(i)], waterfall)) return;
    world().log().info("No Ads Available");
}

// A network that is not registered declines (the scenes must hold all four adapters).
bool AdsLoader::TryNetwork(Network network, Waterfall waterfall) {
    const bool interstitial = waterfall == Waterfall::Interstitial;
    switch (network) {
        case Network::AdMob: {
            AdMobAdapter* a = AdMobAdapter::instance.get();
            // Without a registered adapter the && gives false and RunOrder goes on. An adapter
            // with no ad ready also returns false, after starting a load for a later call.
            return a && (interstitial ? a->_ShowInterstitial() : a->_ShowRewardBasedVideo());
        }
        case Network::Engine:
            // The engine network is reached through a static call that takes the world, so no
            // instance is looked up here.
            return EngineAdsAdapter::_ShowAd(world(), interstitial ? "video" : "rewardedVideo");
        case Network::AppLovin: {
            ApplovinController* a = ApplovinController::instance.get();
            return a && (interstitial ? a->_ShowInterstitial() : a->_ShowRewardedInterstitial());
        }
        case Network::IronSource: {
            IronS_Manager* a = IronS_Manager::instance.get();
            return a && (interstitial ? a->_showInterstitialAd() : a->_showRewardedVideoAd());
        }
    }
    return false;
}

// Banners (AdMob) -------------------------------------------------------------------------------

namespace {
// Runs `fn` on the registered AdMob adapter, if there is one.
template <class Fn>
void OnAdMob(Fn fn) {
    if (AdMobAdapter* a = AdMobAdapter::instance.get()) fn(*a);
}
}  // namespace

// Defines a method that forwards to the AdMobAdapter method of the same name, so a name used below
// must exist in both classes.
#define CB_BANNER_OPERATION(Name)                            \
    void AdsLoader::Name() {                                 \
        if (!PlatformShowsAds() || AdsSwitchedOff()) return; \
        OnAdMob([](AdMobAdapter& a) { a.Name(); });          \
    }
CB_BANNER_OPERATION(ShowBanner_Top)
CB_BANNER_OPERATION(ShowBanner_TopLeft)
CB_BANNER_OPERATION(ShowBanner_TopRight)
CB_BANNER_OPERATION(ShowBanner_Bottom)
CB_BANNER_OPERATION(ShowBanner_BottomLeft)
CB_BANNER_OPERATION(ShowBanner_BottomRight)
CB_BANNER_OPERATION(ShowBanner_Center)
CB_BANNER_OPERATION(ShowBanner)
CB_BANNER_OPERATION(HideBanner)
#undef CB_BANNER_OPERATION

void AdsLoader::DestroyBanners() {
    // No gate here: the banner can be destroyed even after ads have been switched off.
    OnAdMob([](AdMobAdapter& a) { a.DestroyBanner(); });
}

// Single-network operations: platform gate only ----------------------------------------------------

void AdsLoader::ShowEngineAds_VideoAd() {
    if (!PlatformShowsAds()) return;
    // The result is dropped: if the engine has nothing to show, no other network is asked.
    EngineAdsAdapter::_ShowAd(world(), "video");
}

void AdsLoader::ShowEngineAds_RewardedVideo() {
    if (!PlatformShowsAds()) return;
    EngineAdsAdapter::_ShowAd(world(), "rewardedVideo");
}

void AdsLoader::ShowAdmob_Onnly() {
    if (!PlatformShowsAds()) return;
    AdMobAdapter* a = AdMobAdapter::instance.get();
    if (!a || !a->_ShowInterstitial()) world().log().info("Ad not available");
}

void AdsLoader::ShowAdmob_Rewarded() {
    if (!PlatformShowsAds()) return;
    OnAdMob([](AdMobAdapter& a) { a._ShowRewardBasedVideo(); });
}

void AdsLoader::ShowApplovinBannerAd() {
    if (!PlatformShowsAds()) return;
    try {
        // Calls the SDK itself, not ApplovinController, so an exception must be caught here; it
        // ends as a log line and the caller goes on.
        cb::ads::applovin(world()).ShowAd(cb::ads::AppLovin::AD_POSITION_CENTER, cb::ads::AppLovin::AD_POSITION_BOTTOM);
    } catch (const std::exception& e) {
        world().log().error(e.what());
    }
}

void AdsLoader::ShowApplovinInterstitialAd() {
    if (!PlatformShowsAds()) return;
    // No try is needed, as _ShowInterstitial catches std::exception itself and returns false.
    if (ApplovinController* a = ApplovinController::instance.get()) a->_ShowInterstitial();
}

void AdsLoader::ShowApplovinRewarded() {
    if (!PlatformShowsAds()) return;
    if (ApplovinController* a = ApplovinController::instance.get()) a->_ShowRewardedInterstitial();
}

void AdsLoader::ShowIronSourceInterstitial() {
    if (!PlatformShowsAds()) return;
    if (IronS_Manager* a = IronS_Manager::instance.get()) a->_showInterstitialAd();
}

void AdsLoader::ShowIronSourceRewarded() {
    if (!PlatformShowsAds()) return;
    if (IronS_Manager* a = IronS_Manager::instance.get()) a->_showRewardedVideoAd();
}

// Reward ----------------------------------------------------------------------------------------------

void AdsLoader::FreeCash() {
    try {
        cb::Prefs& prefs = world().prefs();
        // Both values are stored before the ad is requested, so they are already in place when the
        // reward event comes.
        prefs.set_string(saved_keys::IsFreeCash, saved_keys::IsFreeCashValue);
        prefs.set_int(saved_keys::FreeCash, 1);
        RewardedAdOnly();
    } catch (const std::exception& e) {
        world().log().error(e.what());
    }
}

const cb::OperationTable& AdsLoader::operations() const {
    // Written by hand and built once, on the first call; a method left out cannot be found through
    // it.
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
