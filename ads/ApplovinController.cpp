/*
 * Shows AppLovin interstitials and rewarded ads and turns the SDK's text events into rewards.
 * on_start sets the key and asks for one ad of each kind; a show call uses the loaded ad, or
 * starts a new load and returns false. Reward messages arrive later in onAppLovinEventReceived,
 * which pays through OnRewardedComplete.
 */
#include "ads/ApplovinController.h"

#include <exception>
#include <string>
#include <vector>

#include "ads/OnRewardedComplete.h"
#include "ads/ad_text.h"
#include "platform/device.h"
#include "platform/log.h"

void ApplovinController::on_start() {
    // A later copy removes its object but still starts the SDK again.
    if (!cb::register_first(instance, this)) world().destroy(object());
    cb::ads::AppLovin& sdk = cb::ads::applovin(world());
    sdk.SetSdkKey(SdkKey);
    sdk.InitializeSdk();
    // Events are addressed by object name, so this must be the name of the object that carries
    // this component.
    sdk.SetUnityAdListener(object().name());
    sdk.SetRewardedVideoUsername("demo_user");
    sdk.PreloadInterstitial();
    sdk.LoadRewardedInterstitial();
}

bool ApplovinController::_ShowInterstitial() {
    try {
        cb::ads::AppLovin& sdk = cb::ads::applovin(world());
        if (sdk.HasPreloadedInterstitial()) {
            sdk.ShowInterstitial();
            return true;
        }
        sdk.PreloadInterstitial();
        return false;
    } catch (const std::exception& e) {
        // The exception becomes a false result, so the waterfall in AdsLoader goes on to the next
        // network.
        world().log().error(e.what());
        return false;
    }
}

bool ApplovinController::_ShowRewardedInterstitial() {
    try {
        cb::ads::AppLovin& sdk = cb::ads::applovin(world());
        if (sdk.IsIncentInterstitialReady()) {
            IsPreloadingRewardedVideo = false;
            sdk.ShowRewardedInterstitial();
            return true;
        }
        IsPreloadingRewardedVideo = true;
        sdk.LoadRewardedInterstitial();
        return false;
    } catch (const std::exception& e) {
        world().log().error(e.what());
        return false;
    }
}

void ApplovinController::onAppLovinEventReceived(std::string_view ev) {
    Log(ev);
    if (world().device().reachability() == cb::Reachability::none) return;
    if (ev.find("REWARDAPPROVEDINFO") == std::string_view::npos) return;
    // Splits at each bar: REWARDAPPROVEDINFO|50|coins gives three fields, with 50 as the amount
    // and coins as the text logged after it. The views point into ev and are not kept after the
    // call.
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = ev.find('|', start);
        fields.push_back(ev.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (fields.size() < 3) return;
    const auto amount = citybus_ads::ParseDouble(fields[1]);
    // An amount that does not parse stops the payout, though the number itself is only logged.
    if (!amount) return;
    Log("Rewarded " + citybus_ads::DecimalText(*amount) + " " + std::string(fields[2]));
    OnRewardedComplete::GiveRewardOfInstance(world());
    cb::ads::applovin(world()).LoadRewardedInterstitial();
}

void ApplovinController::Log(std::string_view message) { world().log().info(message); }

const cb::OperationTable& ApplovinController::operations() const {
    static const cb::OperationTable table{
        cb::op("_ShowInterstitial", &ApplovinController::ShowInterstitialOperation),
        cb::op("_ShowRewardedInterstitial", &ApplovinController::ShowRewardedInterstitialOperation),
    };
    return table;
}
