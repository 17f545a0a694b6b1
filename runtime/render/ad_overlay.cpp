/*
 * Draws the test ads into an ImGui draw list: the banners first, then the full-screen ad over them
 * if one is up. Positions are worked out in canvas units and turned into screen rectangles, while
 * text sizes and line widths are multiplied by the canvas scale, so everything grows together. It
 * keeps no state and reads the hub anew on each draw.
 */
#include "runtime/render/ad_overlay.h"

#include <imgui.h>

#include <cmath>

#include "runtime/render/interface_pass.h"

namespace cb::render {

using runtime::AdKind;
using runtime::AdNetwork;

namespace {

ImU32 rgba(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

// Canvas heights count up from the bottom, so the distance from the top is subtracted: 200 on a
// canvas 1000 high gives a centre at 800. The band is centred and takes 90% of the width.
ScreenRect band(const Canvas& canvas, float center_y_from_top, float height) {
    const Vec2 size = canvas.size();
    return canvas.to_screen({size.x * 0.5f, size.y - center_y_from_top}, {size.x * 0.9f, height});
}

}  // namespace

std::string network_title(AdNetwork network) {
    switch (network) {
        case AdNetwork::admob:
            return "AdMob";
        case AdNetwork::engine:
            return "Engine ads";
        case AdNetwork::applovin:
            return "AppLovin";
        case AdNetwork::ironsource:
            return "IronSource";
    }
    // Reached only by a value outside the enum. The switch has no default, so compiler warnings
    // can point out a network that was added without a title.
    return "";
}

std::string kind_title(AdKind kind) {
    switch (kind) {
        case AdKind::interstitial:
            return "Interstitial";
        case AdKind::rewarded:
            return "Rewarded video";
        case AdKind::banner:
            return "Banner";
    }
    return "";
}

std::string countdown_text(const runtime::ShownTestAd& ad) {
    if (ad.kind != AdKind::rewarded) return "";
    if (ad.seconds_left <= 0) return "Reward earned";
    // Rounds up, so 2.1 seconds shows 3. The tiny subtraction absorbs rounding noise: 3.0000000005
    // shows 3, not 4.
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(ad.seconds_left - 1e-9))) + " s";
}

void AdOverlay::draw(World& world, const Canvas& canvas, ImDrawList& list, ImFont* font) const {
    runtime::AdNetworkHub* networks = runtime::find_ad_network_hub(world);
    if (!networks) return;
    const float s = canvas.scale();
    for (const runtime::TestBanner& b : networks->banners()) {
        const ScreenRect r = banner_rect(canvas, b);
        list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()), rgba(0.97f, 0.97f, 0.92f, 1));
        list.AddRect(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()), rgba(0.2f, 0.2f, 0.2f, 1), 0, 0, 2 * s);
        draw_text_centered(list, font, 18 * s, r, {0.1f, 0.1f, 0.1f, 1}, "Test banner: " + network_title(b.network));
    }
    const std::optional<runtime::ShownTestAd> ad = networks->shown_ad();
    if (!ad) return;
    const Vec2 window = canvas.window_size();
    // The fill is opaque and covers the whole window, not just the canvas, so it also hides the
    // banners drawn above.
    list.AddRectFilled(ImVec2(0, 0), ImVec2(window.x, window.y), rgba(0.06f, 0.07f, 0.12f, 1));
    const Color white{1, 1, 1, 1};
    draw_text_centered(list, font, 30 * s, band(canvas, 200, 50), {0.7f, 0.75f, 0.9f, 1}, "Test ad");
    draw_text_centered(list, font, 64 * s, band(canvas, 290, 90), white, network_title(ad->network));
    draw_text_centered(list, font, 40 * s, band(canvas, 380, 60), white, kind_title(ad->kind));
    if (!ad->placement.empty())
        draw_text_centered(list, font, 24 * s, band(canvas, 440, 40), {0.7f, 0.75f, 0.9f, 1},
                           "placement " + ad->placement);
    if (const std::string countdown = countdown_text(*ad); !countdown.empty())
        draw_text_centered(list, font, 36 * s, band(canvas, 520, 56), {1, 0.85f, 0.3f, 1}, countdown);
    // The button comes after the fill, as later shapes in the list cover earlier ones.
    const ScreenRect close = close_button_rect(canvas);
    list.AddRectFilled(ImVec2(close.x, close.y), ImVec2(close.right(), close.bottom()), rgba(0.85f, 0.2f, 0.2f, 1),
                       8 * s);
    draw_text_centered(list, font, 44 * s, close, white, "X");
}

}  // namespace cb::render
