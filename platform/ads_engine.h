// The engine vendor's ad network as the game sees it: supported, initialised, ready and showing
// queries, initialisation with a game id and test mode, and a show with a placement and a result
// callback. Placements are named by id; an empty id means the default placement.
//
// Game code reaches it through cb::ads::engine_ads(world). The result callback runs on the main
// thread from the runtime's frame hook, never inside Show. IsReady and Show may throw
// std::exception when the network fails; the game's ad adapter (ads/EngineAdsAdapter) catches it.
#pragma once

#include <functional>
#include <string_view>

namespace cb {
class World;
}

namespace cb::ads {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class Advertisement {
public:
    virtual ~Advertisement() = default;
    [[nodiscard]] virtual bool isSupported() const = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    // Whether an ad of this network is on screen.
    [[nodiscard]] virtual bool isShowing() const = 0;
    virtual void Initialize(std::string_view gameId, bool testMode) = 0;
    // Whether the placement has an ad ready (the default placement for an empty id).
    [[nodiscard]] virtual bool IsReady(std::string_view placementId) = 0;
    [[nodiscard]] bool IsReady() { return IsReady(std::string_view{}); }
    // Shows the placement's ad; the result arrives later through options.resultCallback (Failed
    // at once when nothing is ready).
    virtual void Show(std::string_view placementId, const ShowOptions& options) = 0;
};

// The engine ad network of `world` (implemented by the runtime's test ad networks).
[[nodiscard]] Advertisement& engine_ads(World& world);

}  // namespace cb::ads
