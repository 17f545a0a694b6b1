// EngineAdsAdapter: the engine vendor's ad network. Only its start-up runs from the
// component; every other operation is class-level and works on the static fields. The class-level
// operations name the world whose network they use (the SDK of the original is global).
#pragma once

#include <functional>
#include <string_view>

#include "platform/ads_engine.h"
#include "platform/core.h"

class EngineAdsAdapter : public cb::Component {
    CB_COMPONENT(EngineAdsAdapter)
public:
    bool enableTestMode = false;  // passed to the network's initialisation

    // True after _ShowAd for "video", false after _ShowAd for any other placement and after a
    // finished "video" ad: decides whether a finished ad pays.
    static inline bool isNative = false;
    // Callbacks of the show in progress, replaced by every ShowAd.
    static inline std::function<void()> _handleFinished;
    static inline std::function<void()> _handleSkipped;
    static inline std::function<void()> _handleFailed;
    static inline std::function<void()> _onContinue;

    [[nodiscard]] static bool isShowing(cb::World& world);
    [[nodiscard]] static bool isSupported(cb::World& world);
    [[nodiscard]] static bool isInitialized(cb::World& world);

    // An empty placement id means the network's default placement.
    [[nodiscard]] static bool IsReady(cb::World& world);
    [[nodiscard]] static bool IsReady(cb::World& world, std::string_view zoneID);

    static void ShowAd(cb::World& world);
    static void ShowAd(cb::World& world, std::string_view zoneID, std::function<void()> handleFinished = {},
                       std::function<void()> handleSkipped = {}, std::function<void()> handleFailed = {},
                       std::function<void()> onContinue = {});

    // The show contract: true only when a ready ad was put on screen.
    static bool _ShowAd(cb::World& world, std::string_view zoneID);

    static void HandleShowResult(cb::World& world, cb::ads::ShowResult result);

protected:
    void on_start() override;

private:
    cb::Routine WaitForInitialization();
};
