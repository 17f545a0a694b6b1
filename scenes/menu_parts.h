// The parts of the main menu scene, each built by its own file onto the one Menu_Manager: the
// stage that shows the garage bus, the main panel with its settings and exit dialog, the level
// selection, the garage, and the loading overlay with the cross-promotion and the ad settings
// panel.
#pragma once

#include "menu/Menu_Manager.h"
#include "platform/core.h"
#include "platform/ui.h"

namespace citybus::scenes::menu {

// The outside addresses of the settings' three link buttons.
inline constexpr const char* kRateUsLink = "https://store.example.com/apps/details?id=com.citybus.game";
inline constexpr const char* kMoreGamesLink = "https://store.example.com/apps/developer?id=citybus.games";
inline constexpr const char* kPrivacyPolicyLink = "https://citybus.example.com/privacy-policy";

// Stars each level series needs, in series order.
inline constexpr const char* kSeriesStars[] = {"0", "10", "20", "30", "40", "50"};
inline constexpr int kSeriesCount = 6;
inline constexpr int kLevelsPerSeries = 30;

// What the parts share while the scene is built.
struct MenuBuild {
    cb::World& world;
    Menu_Manager& menu;
};

// The floor, the light and the camera that frame the garage bus.
void build_menu_stage(cb::World& world);
// The coin, star and diamond totals along the top of the screen.
void build_menu_totals(MenuBuild& b);
// The main panel: play (the garage), levels, free mode, the sandbox, settings and exit. The
// buttons that open the other panels are wired once those exist.
struct MainPanel {
    cb::Button* play = nullptr;
    cb::Button* levels = nullptr;
    cb::Button* settings = nullptr;
    cb::Button* exit = nullptr;
};
MainPanel build_menu_main_panel(MenuBuild& b);
void wire_menu_main_panel(MenuBuild& b, const MainPanel& buttons, cb::Object& garage, cb::Object& levels,
                          cb::Object& settings, cb::Object& exit);
// The settings panel (hidden): music and sound switches, control modes, the outside links, the
// privacy notice, and the button that opens the ad settings panel.
struct SettingsPanel {
    cb::Object* panel = nullptr;
    cb::Button* ad_settings = nullptr;
};
SettingsPanel build_menu_settings(MenuBuild& b);
// The exit dialog (hidden).
cb::Object& build_menu_exit(MenuBuild& b);
// The level selection: six series buttons gated by stars and six panels of 30 level buttons.
cb::Object& build_menu_levels(MenuBuild& b);
// The garage: the carousel of the five buses, their info panels, the arrows, lock, buy and select
// buttons, the rewarded video and the two dialogs.
cb::Object& build_menu_garage(MenuBuild& b);
// The loading overlay with the cross-promotion picture, shown when the menu opens.
void build_menu_loading(MenuBuild& b);
// The ad settings debug panel, hidden until `opener` shows it.
void build_menu_ad_settings(MenuBuild& b, cb::Button& opener);

// A hidden full-screen dim layer `name` that keeps clicks off what lies beneath, holding the
// dialog box `box_name` of `size` in its middle, which slides into place when the dialog opens.
cb::Object& dialog_layer(cb::World& world, const char* name, const char* box_name, cb::Vec2 size, cb::Object*& box);

// Binds the button to the menu's click sound and then to `operation`.
void bind_menu(cb::Button& button, Menu_Manager& menu, const char* operation, int argument = 0);

}  // namespace citybus::scenes::menu
