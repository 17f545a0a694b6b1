// The engine vendor's test ad network: placements "video" (the default, an interstitial) and
// "rewardedVideo", which load by themselves once the network is initialised and after each show.
#include <stdexcept>

#include "platform/device.h"
#include "runtime/ads/networks.h"

namespace cb::runtime::ads_detail {

using namespace cb::ads;

// The hub is kept by reference and used by later calls, so it must outlive this object.
EngineAdNetwork::EngineAdNetwork(AdNetworkHub& hub)
    : hub_(hub),
      video_(std::make_shared<AdSlot>(AdNetwork::engine, AdKind::interstitial)),
      rewarded_video_(std::make_shared<AdSlot>(AdNetwork::engine, AdKind::rewarded)) {
    hub_.track(video_);
    hub_.track(rewarded_video_);
}

bool EngineAdNetwork::isSupported() const {
    const DevicePlatform p = hub_.world().device().platform();
    return p == DevicePlatform::android || p == DevicePlatform::ios;
}

bool EngineAdNetwork::isShowing() const { return hub_.showing(AdNetwork::engine); }

void EngineAdNetwork::Initialize(std::string_view gameId, bool testMode) {
    // A repeated call is dropped from the moment the first is accepted, so the first test mode
    // sticks.
    if (initializing_ || initialized_ || gameId.empty() || !isSupported()) return;
    initializing_ = true;
    test_mode_ = testMode;
    // initialized_ turns true only when the hub runs this callback; until then initializing_ holds
    // off a second call.
    hub_.post_now([this] {
        initialized_ = true;
        hub_.start_load(video_);
        hub_.start_load(rewarded_video_);
    });
}

std::shared_ptr<AdSlot> EngineAdNetwork::slot(std::string_view placementId) const {
    if (placementId.empty() || placementId == "video") return video_;
    if (placementId == "rewardedVideo") return rewarded_video_;
    return nullptr;  // the game has no such placement
}

void EngineAdNetwork::check_throwing(const AdSlot& s, const char* what) const {
    // Throws only when the hub's stock for this network and kind is set to throwing; otherwise it
    // returns quietly.
    if (hub_.stock(s.network, s.kind) == AdStock::throwing)
        throw std::runtime_error(std::string("engine test ad network: ") + what + " failed (" +
                                 std::string(to_string(s.kind)) + ")");
}

bool EngineAdNetwork::IsReady(std::string_view placementId) {
    auto s = slot(placementId);
    if (!s) return false;
    // The stock is checked before initialized_, so a throwing stock throws even before Initialize,
    // while an unknown placement just answers false.
    check_throwing(*s, "IsReady");
    return initialized_ && hub_.ready(*s);
}

void EngineAdNetwork::Show(std::string_view placementId, const ShowOptions& options) {
    // Copied out, because the lambdas below run after the caller's options may be gone.
    auto callback = options.resultCallback;
    const auto failed = [&] {
        if (callback) hub_.post_now([callback] { callback(ShowResult::Failed); });
    };
    auto s = slot(placementId);
    if (!s) {
        // An unknown placement has no slot to take a kind from, so the failure is recorded as an
        // interstitial's.
        hub_.emit(AdNetwork::engine, AdKind::interstitial, "show", false);
        failed();
        return;
    }
    check_throwing(*s, "Show");
    Presentation p;
    p.placement = placementId.empty() ? "video" : std::string(placementId);
    AdNetworkHub* hub = &hub_;
    // The weak pointer lets a presentation outlast its slot; closed then skips the reload but
    // still reports the result.
    std::weak_ptr<AdSlot> weak = s;
    p.closed = [callback, hub, weak](bool watched) {
        if (auto slot = weak.lock()) hub->start_load(slot);  // the placement fills again
        if (callback) callback(watched ? ShowResult::Finished : ShowResult::Skipped);
    };
    // A refused show never reaches closed, so Failed is the one result the game gets.
    if (!hub_.show(*s, std::move(p), initialized_)) failed();
}

}  // namespace cb::runtime::ads_detail
