/*
 * Places the ads in canvas units, converts them to window pixels and tests presses against the
 * result. ad_at and press_ads both look up the world's ad hub and check the full-screen ad before
 * the banners, so the ad reported at a point is the one that takes a press there. Without a hub,
 * presses pass through.
 */
#include "runtime/interface/ad_layer.h"

namespace cb::render {

namespace {

constexpr float kCloseSize = 72;  // interface pixels
constexpr float kCloseMargin = 24;

}  // namespace

ScreenRect close_button_rect(const Canvas& canvas) {
    const Vec2 size = canvas.size();
    // Canvas y points up, so the top is at size.y. On a 1280x720 canvas the centre is (1280 - 24 -
    // 36, 720 - 24 - 36) = (1220, 660).
    return canvas.to_screen({size.x - kCloseMargin - kCloseSize * 0.5f, size.y - kCloseMargin - kCloseSize * 0.5f},
                            {kCloseSize, kCloseSize});
}

ScreenRect banner_rect(const Canvas& canvas, const runtime::TestBanner& banner) {
    const Vec2 size = canvas.size();
    const Vec2 box{static_cast<float>(banner.width), static_cast<float>(banner.height)};
    // The anchor spreads only the space left over, so 0 and 1 put the banner flush with opposite
    // edges: 320 wide on 1280 at anchor 0.5 gives 160 + 0.5 * 960 = 640.
    const Vec2 center{box.x * 0.5f + banner.anchor.x * (size.x - box.x),
                      box.y * 0.5f + banner.anchor.y * (size.y - box.y)};
    return canvas.to_screen(center, box);
}

std::string ad_at(World& world, const Canvas& canvas, Vec2 window_point) {
    runtime::AdNetworkHub* networks = runtime::find_ad_network_hub(world);
    if (!networks) return "";
    if (networks->shown_ad()) return "a test ad";
    for (const runtime::TestBanner& b : networks->banners())
        if (banner_rect(canvas, b).contains(window_point)) return "a test banner";
    return "";
}

bool press_ads(World& world, const Canvas& canvas, Vec2 window_point) {
    runtime::AdNetworkHub* networks = runtime::find_ad_network_hub(world);
    if (!networks) return false;
    if (networks->shown_ad()) {
        if (close_button_rect(canvas).contains(window_point)) networks->close_shown_ad();
        return true;
    }
    return !ad_at(world, canvas, window_point).empty();
}

}  // namespace cb::render
