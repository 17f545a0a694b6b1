/*
 * Starts the engine's ad network and shows its ads, turning each show result into callbacks and a
 * possible coin reward. on_start() hands over the game ID and leaves a routine polling until the
 * network is up. ShowAd() parks the caller's callbacks in static fields, and HandleShowResult()
 * reads them back when the network reports. _ShowAd() sets isNative beforehand, and that flag
 * decides whether a finished ad is passed to the reward sink.
 */
#include "ads/EngineAdsAdapter.h"

#include <cstdio>
#include <exception>
#include <string>

#include "ads/AdIds.h"
#include "ads/OnRewardedComplete.h"
#include "platform/log.h"

void EngineAdsAdapter::on_start() {
    cb::Log& log = world().log();
    log.info("Running the engine ad network's initialization check...");
    AdIds* ids = AdIds::_instance.get();
    const std::string gameId = ids ? ids->EngineAdsId : std::string();
    cb::ads::Advertisement& sdk = cb::ads::engine_ads(world());
    if (!sdk.isSupported()) {
        log.warning("The engine ad network is not supported on the current platform.");
        return;
    }
    if (sdk.isInitialized()) {
        log.warning("The engine ad network is already initialized.");
        return;
    }
    if (gameId.empty()) {
        log.error("The engine ad network cannot be initialized: a game ID is required.");
        return;
    }
    sdk.Initialize(gameId, enableTestMode);
    start_routine(WaitForInitialization());
}

// Looks the network up again every 0.1 s; the loop ends only once it reports itself initialized.
// Times come from the game clock: a start at 12.0 and an end at 13.26 log "1.3 seconds".
cb::Routine EngineAdsAdapter::WaitForInitialization() {
    const double started = world().game_clock();
    while (!cb::ads::engine_ads(world()).isInitialized()) co_await cb::wait_seconds(0.1);
    char text[96];
    std::snprintf(text, sizeof text, "The engine ad network was initialized in %.1f seconds.",
                  world().game_clock() - started);
    world().log().info(text);
}

bool EngineAdsAdapter::isShowing(cb::World& world) { return cb::ads::engine_ads(world).isShowing(); }
bool EngineAdsAdapter::isSupported(cb::World& world) { return cb::ads::engine_ads(world).isSupported(); }
bool EngineAdsAdapter::isInitialized(cb::World& world) { return cb::ads::engine_ads(world).isInitialized(); }

bool EngineAdsAdapter::IsReady(cb::World& world) { return IsReady(world, {}); }
bool EngineAdsAdapter::IsReady(cb::World& world, std::string_view zoneID) {
    return cb::ads::engine_ads(world).IsReady(zoneID);
}

void EngineAdsAdapter::ShowAd(cb::World& world) { ShowAd(world, {}); }

void EngineAdsAdapter::ShowAd(cb::World& world, std::string_view zoneID, std::function<void()> handleFinished,
                              std::function<void()> handleSkipped, std::function<void()> handleFailed,
                              std::function<void()> onContinue) {
    // Stored before the readiness check, so a show that is refused still replaces the earlier
    // callbacks, and none of the new ones is called.
    _handleFinished = std::move(handleFinished);
    _handleSkipped = std::move(handleSkipped);
    _handleFailed = std::move(handleFailed);
    _onContinue = std::move(onContinue);
    cb::ads::Advertisement& sdk = cb::ads::engine_ads(world);
    if (sdk.IsReady(zoneID)) {
        world.log().info("Showing ad now...");
        cb::ads::ShowOptions options;
        // Keeps a reference to the world, which must therefore still exist when the network
        // reports the result.
        options.resultCallback = [&world](cb::ads::ShowResult result) { HandleShowResult(world, result); };
        sdk.Show(zoneID, options);
    } else {
        world.log().warning("Unable to show ad. The ad placement zone " +
                            (zoneID.empty() ? std::string("default") : std::string(zoneID)) + " is not ready.");
    }
}

bool EngineAdsAdapter::_ShowAd(cb::World& world, std::string_view zoneID) {
    try {
        // Set before the readiness check, so it changes even when this returns false.
        isNative = zoneID == "video";
        if (cb::ads::engine_ads(world).IsReady(zoneID)) {
            // The four empty callbacks clear what an earlier ShowAd() left, so none of those runs
            // for this show.
            ShowAd(world, zoneID, {}, {}, {}, {});
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        world.log().error(e.what());
        return false;
    }
}

void EngineAdsAdapter::HandleShowResult(cb::World& world, cb::ads::ShowResult result) {
    switch (result) {
        case cb::ads::ShowResult::Failed:
            world.log().error("The ad failed to be shown.");
            if (_handleFailed) _handleFailed();
            break;
        case cb::ads::ShowResult::Skipped:
            world.log().warning("The ad was skipped before reaching the end.");
            if (_handleSkipped) _handleSkipped();
            break;
        case cb::ads::ShowResult::Finished:
            world.log().info("The ad was successfully shown.");
            if (_handleFinished) _handleFinished();
            // A finished "video" ad uses up the flag and pays nothing; otherwise the sink decides,
            // paying only while FreeCash is 1.
            if (isNative)
                isNative = false;
            else
                OnRewardedComplete::GiveRewardOfInstance(world);
            break;
    }
    // Runs last, after the outcome's own callback and any reward, whether the ad failed, was
    // skipped or finished.
    if (_onContinue) _onContinue();
}
