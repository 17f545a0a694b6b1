// "MainMenu": the front end. One Menu_Manager drives the main panel, the settings, the level
// selection and the garage; the garage bus stands on a turntable behind the panels; the loading
// overlay with the cross-promotion covers the menu while it opens. The scene holds its own copy
// of the surviving ad object, so the game can be started here.
#include "platform/audio.h"
#include "promo/MyAnalytics.h"
#include "scenes/ad_layer.h"
#include "scenes/builders.h"
#include "scenes/menu_parts.h"

namespace citybus::scenes {

void build_main_menu(cb::World& w) {
    build_ad_object(w);
    menu::build_menu_stage(w);

    cb::Object& root = w.create("Menu_Manager");
    auto& manager = root.add<Menu_Manager>();
    // The click sound sits on the menu's own object, where start-up takes it from.
    root.add<cb::AudioSource>().clip = "click";
    manager.RateUsLink = menu::kRateUsLink;
    manager.MoreGamesLink = menu::kMoreGamesLink;
    manager.PrivacyPolicyLink = menu::kPrivacyPolicyLink;

    cb::Object& music = w.create("MenuMusic");
    auto& tune = music.add<cb::AudioSource>();
    tune.clip = "menu_music";
    tune.loop = true;
    tune.play_on_wake = true;
    manager.MenuMusic = &tune;

    // The cross-promotion's tap reaches the analytics through its registration.
    w.create("MyAnalytics").add<MyAnalytics>();

    menu::MenuBuild b{w, manager};
    // Created in drawing order: what comes later lies on top.
    const menu::MainPanel main = menu::build_menu_main_panel(b);
    cb::Object& garage = menu::build_menu_garage(b);
    cb::Object& levels = menu::build_menu_levels(b);
    menu::build_menu_totals(b);
    const menu::SettingsPanel settings = menu::build_menu_settings(b);
    menu::build_menu_ad_settings(b, *settings.ad_settings);
    cb::Object& exit = menu::build_menu_exit(b);
    menu::wire_menu_main_panel(b, main, garage, levels, *settings.panel, exit);
    menu::build_menu_loading(b);
}

}  // namespace citybus::scenes
