// The test ad networks on screen: the full-screen test ad that is up (its network and kind, a
// countdown while a rewarded ad still has to be watched, and a close button) and the banners at
// their positions. While a full-screen ad is up it takes every press; a press on a banner goes no
// further either. The close button calls TestAdNetworks::close_shown_ad(), as a player's tap on a
// real ad's close button would.
#pragma once

#include <string>

#include "platform/core.h"
#include "runtime/ads/test_ad_networks.h"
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

// Where the close button of a full-screen ad sits (top right).
[[nodiscard]] ScreenRect close_button_rect(const Canvas& canvas);
// Where a banner sits: inside the screen at its anchor, its size in interface pixels.
[[nodiscard]] ScreenRect banner_rect(const Canvas& canvas, const runtime::TestBanner& banner);

class AdOverlay {
public:
    // Draws what the networks attached to `world` have on screen; nothing without networks.
    void draw(World& world, const Canvas& canvas, ImDrawList& list, ImFont* font) const;
    // A press at `window_point`: true when the ads took it.
    bool press(World& world, const Canvas& canvas, Vec2 window_point) const;
};

}  // namespace cb::render
