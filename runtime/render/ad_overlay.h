// The test ad networks drawn: the full-screen test ad that is up (its network and kind, a
// countdown while a rewarded ad still has to be watched, and a close button) and the banners,
// where runtime/interface/ad_layer.h places them and takes their presses.
#pragma once

#include <string>

#include "platform/core.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/interface/ad_layer.h"
#include "runtime/interface/layout.h"

struct ImDrawList;
struct ImFont;

namespace cb::render {

// "AdMob", "Engine ads", "AppLovin", "IronSource".
[[nodiscard]] std::string network_title(runtime::AdNetwork network);
// "Interstitial", "Rewarded video", "Banner".
[[nodiscard]] std::string kind_title(runtime::AdKind kind);
// The countdown line of a rewarded ad: "Reward in 3 s", then "Reward earned"; empty for others.
[[nodiscard]] std::string countdown_text(const runtime::ShownTestAd& ad);

class AdOverlay {
public:
    // Draws what the networks attached to `world` have on screen; nothing without networks.
    void draw(World& world, const Canvas& canvas, ImDrawList& list, ImFont* font) const;
};

}  // namespace cb::render
