// Where the test ad networks' ads sit on the screen, and what they do to a press. While a
// full-screen test ad is up it takes every press (the one on its close button closes it, as a
// player's tap on a real ad's close button would); a press on a banner goes no further either.
// The window draws them where these rectangles say (runtime/render/ad_overlay.h).
#pragma once

#include <string>

#include "platform/core.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/interface/layout.h"

namespace cb::render {

// Where the close button of a full-screen ad sits (top right).
[[nodiscard]] ScreenRect close_button_rect(const Canvas& canvas);
// Where a banner sits: inside the screen at its anchor, its size in interface pixels.
[[nodiscard]] ScreenRect banner_rect(const Canvas& canvas, const runtime::TestBanner& banner);

// What of the ads lies at `window_point`: "a test ad" while a full-screen one is up, "a test
// banner" over a banner, empty when the press would reach the game.
[[nodiscard]] std::string ad_at(World& world, const Canvas& canvas, Vec2 window_point);
// A press at `window_point`: true when the ads took it (and closed the shown ad when it was on
// its close button).
bool press_ads(World& world, const Canvas& canvas, Vec2 window_point);

}  // namespace cb::render
