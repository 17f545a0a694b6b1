// The loading overlay of the main menu, which carries the cross-promotion picture, and the ad
// settings panel that the settings open for testers.
#include <memory>

#include "ads/TestAds.h"
#include "menu/EasyUIAnimate.h"
#include "menu/LoadEnable.h"
#include "platform/render.h"
#include "promo/CrossPromo.h"
#include "scenes/interface.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes::menu {

namespace colour = ui::colour;

void build_menu_loading(MenuBuild& b) {
    cb::World& w = b.world;
    // Shown as the menu opens; the menu hides it two seconds after it wakes, and every launch
    // shows it again.
    cb::Object& loading = ui::panel(w, "Loading1", nullptr, ui::kFullScreen, {0.04f, 0.06f, 0.12f, 1}, true);
    b.menu.Loading1 = &loading;

    cb::Object& promo_panel = ui::element(w, "CrossPromoPanel", &loading, {{0, 40}, {660, 400}});
    auto& promo = promo_panel.add<CrossPromo>();
    promo.CrossPromoMat = std::make_shared<cb::Material>();
    promo.CrossPromoMat->name = "CrossPromoMat";
    ui::text(w, "PromoHeading", &promo_panel, {{0, 180}, {640, 40}}, "MORE GAMES FROM US", 26, colour::gold);
    // The picture; a tap records the event and opens the promotion's link.
    cb::Button& picture = ui::button(w, "img", &promo_panel, {{0, -10}, {600, 320}}, "", colour::quiet);
    picture.bind(promo, "CrossPromoURL");
    promo.img = picture.object().get<cb::Image>();
    // Child 0 of the picture: what shows when no picture can be had.
    cb::Object& fallback = ui::panel(w, "PromoFallback", &picture.object(), {{0, 0}, {600, 320}}, colour::panel, false);
    ui::text(w, "PromoFallbackText", &fallback, {{0, 0}, {560, 120}}, "CITY BUS\nmore buses, more cities soon", 34);

    cb::Text& loading_text = ui::text(w, "LoadingTxt", &loading, {{0, -230}, {500, 50}}, "LOADING...", 34);
    promo.LoadingTxt = &loading_text;
    // The text breathes while the overlay shows.
    auto& breathe = loading_text.object().add<EasyUIAnimate>();
    breathe.DoColorTween = true;
    breathe.StartColor = {1, 1, 1, 0.35f};
    breathe.EndColor = {1, 1, 1, 1};
    breathe.DoColorTime = 0.8f;
    breathe.DoColorDelay = 0;
    breathe.BoomerangColor = true;

    // Shown three seconds after the overlay opens: lets the player past a promotion that stays up.
    cb::Button& go_on =
        ui::button(w, "TapToContinueBtn", &loading, {{0, -300}, {320, 60}}, "TAP TO CONTINUE", colour::go);
    go_on.object().set_active(false);
    go_on.bind(b.menu, "ClickSound");
    bind_switch(go_on, {}, {&loading});
    promo.TapToContinueBtn = &go_on.object();

    loading.add<LoadEnable>().load = &promo;
}

void build_menu_ad_settings(MenuBuild& b, cb::Button& opener) {
    cb::World& w = b.world;
    cb::Object* box = nullptr;
    cb::Object& layer = dialog_layer(w, "TestAdsPanel", "TestAdsBox", {620, 340}, box);
    auto& panel = box->add<TestAds>();
    ui::text(w, "TestAdsTitle", box, {{0, 125}, {560, 50}}, "AD SETTINGS", 32, colour::gold);
    // Filled two seconds after the panel first opens.
    panel.adscheck = &ui::text(w, "adscheck", box, {{0, 60}, {560, 40}}, "Android_Ads ...", 26);
    panel.InterstitialPriority =
        &ui::text(w, "InterstitialPriority", box, {{0, 10}, {560, 40}}, "Android_Priority ...", 26);
    panel.RewardedPriority =
        &ui::text(w, "RewardedPriority", box, {{0, -40}, {560, 40}}, "Android_RewardedPriority ...", 26);
    cb::Button& close = ui::button(w, "TestAdsCloseBtn", box, {{0, -120}, {200, 60}}, "CLOSE", colour::quiet);
    close.bind(b.menu, "ClickSound");
    bind_switch(close, {}, {&layer});

    opener.bind(b.menu, "ClickSound");
    bind_switch(opener, {&layer}, {});
}

}  // namespace citybus::scenes::menu
