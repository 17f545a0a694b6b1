// The main panel, the totals bar, the settings panel and the exit dialog of the main menu.
#include <array>
#include <string>

#include "menu/EasyUIAnimate.h"
#include "scenes/driving_settings.h"
#include "scenes/interface.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes::menu {

namespace colour = ui::colour;

// Puts two bindings on the button: the click sound, then the menu operation with its argument.
// Callers that also swap panels add bind_switch after it. The operation is given as a string, so
// the compiler does not catch a misspelt name; it has to match the name Menu_Manager is bound by.
void bind_menu(cb::Button& button, Menu_Manager& menu, const char* operation, int argument) {
    button.bind(menu, "ClickSound");
    button.bind(menu, operation, argument);
}

namespace {

// Alpha 0: the main panel covers the screen without hiding the turntable behind it.
constexpr cb::Color kClear{0, 0, 0, 0};

// A dialog's box slides down into place whenever the dialog opens.
void slide_in(cb::Object& box, cb::Vec2 at) {
    auto& a = box.add<EasyUIAnimate>();
    a.Move = true;
    // The slide starts 60 units above the resting place: for a box at {0, 0} it runs from {0, 60}
    // to {0, 0} in a quarter of a second.
    a.MoveStartX = at.x;
    a.MoveStartY = at.y + 60;
    a.MoveEndX = at.x;
    a.MoveEndY = at.y;
    a.MoveTime = 0.25f;
    // This easing runs slightly past the end point and settles back, so the box dips below its
    // place for a moment.
    a.MoveEasy = cb::Ease::out_back;
}

// Lays out one caption and figure pair around x and hands the figure's text to the menu through
// `field`. The caption is centred 60 left of x and the figure 40 right, both 100 wide, so for x =
// 160 they span 50 to 150 and 150 to 250 and just meet. The figure reads "0" until it is
// rewritten.
void total(cb::World& w, cb::Object& bar, cb::Ref<cb::Text>& field, const char* name, const char* caption, float x,
           cb::Color caption_colour) {
    ui::text(w, std::string(name) + "Caption", &bar, {{x - 60, 0}, {100, 40}}, caption, 22, caption_colour);
    field = &ui::text(w, name, &bar, {{x + 40, 0}, {100, 44}}, "0", 30);
}

}  // namespace

// Builds a hidden full-screen backdrop with an active box inside it, so switching the layer alone
// opens or closes the whole dialog. The layer is returned for that switching; `box` is overwritten
// with the parent for the dialog's contents, which lets a caller reuse one pointer for several
// dialogs.
cb::Object& dialog_layer(cb::World& w, const char* name, const char* box_name, cb::Vec2 size, cb::Object*& box) {
    cb::Object& layer = ui::panel(w, name, nullptr, ui::kFullScreen, colour::backdrop, false);
    box = &ui::panel(w, box_name, &layer, {{0, 0}, size}, colour::panel, true);
    slide_in(*box, {0, 0});
    return layer;
}

void build_menu_totals(MenuBuild& b) {
    cb::World& w = b.world;
    // The bar has no parent, so it stays up while the main, garage and level panels are swapped.
    // Anchored to the top edge, its centre 40 down and its height 80, it fills the top strip
    // exactly.
    cb::Object& bar = ui::image(w, "TotalsBar", nullptr, {{0, -40}, {1280, 80}, {0.5f, 1}}, colour::bar).object();
    ui::text(w, "GameTitle", &bar, {{-480, 0}, {300, 60}}, "CITY BUS", 44, colour::gold);
    total(w, bar, b.menu.TotalStarstxt, "TotalStarstxt", "STARS", 160, {1.0f, 0.92f, 0.35f, 1});
    total(w, bar, b.menu.TotalCoinstxt, "TotalCoinstxt", "COINS", 350, colour::gold);
    total(w, bar, b.menu.TotalDiamondtxt, "TotalDiamondtxt", "GEMS", 540, {0.35f, 0.85f, 1.0f, 1});
}

// Returns four buttons without any binding, because the panels they open are not built yet;
// wire_menu_main_panel connects them later. Free mode and the city sandbox open no panel and are
// bound here.
MainPanel build_menu_main_panel(MenuBuild& b) {
    cb::World& w = b.world;
    Menu_Manager& m = b.menu;
    cb::Object& panel = ui::panel(w, "MainMenu_Panel", nullptr, ui::kFullScreen, kClear, true);
    // Must be set before build_menu_levels and wire_menu_main_panel run: both read this field for
    // the panel to show or hide.
    m.MainMenu_Panel = &panel;
    cb::Object& column = ui::panel(w, "MainMenuColumn", &panel, {{-470, -50}, {320, 540}}, colour::bar, true);

    MainPanel buttons;
    buttons.play = &ui::button(w, "PlayBtn", &column, {{0, 200}, {260, 80}}, "PLAY", colour::go, 34);
    buttons.levels = &ui::button(w, "LevelsBtn", &column, {{0, 110}, {260, 66}}, "LEVELS");
    bind_menu(ui::button(w, "FreeModeBtn", &column, {{0, 30}, {260, 66}}, "FREE MODE"), m, "FreeMode");
    bind_menu(ui::button(w, "DemoCityBtn", &column, {{0, -50}, {260, 66}}, "CITY SANDBOX"), m, "DemoCity_Mode");
    buttons.settings = &ui::button(w, "SettingsBtn", &column, {{0, -130}, {260, 66}}, "SETTINGS", colour::quiet);
    buttons.exit = &ui::button(w, "ExitBtn", &column, {{0, -210}, {260, 66}}, "EXIT", colour::stop);
    ui::text(w, "GarageHint", &panel, {{200, -300}, {700, 40}}, "Choose your bus in the garage: press PLAY", 24);
    return buttons;
}

// Runs once the garage, levels, settings and exit objects all exist, and after
// build_menu_main_panel has set MainMenu_Panel.
void wire_menu_main_panel(MenuBuild& b, const MainPanel& buttons, cb::Object& garage, cb::Object& levels,
                          cb::Object& settings, cb::Object& exit) {
    cb::Object* main = b.menu.MainMenu_Panel.get();
    const std::array<std::pair<cb::Button*, cb::Object*>, 2> swaps{
        {{buttons.play, &garage}, {buttons.levels, &levels}}};
    // Play and levels replace the main panel, so it is hidden as the other one opens.
    for (const auto& [button, opened] : swaps) {
        button->bind(b.menu, "ClickSound");
        bind_switch(*button, {opened}, {main});
    }
    // Settings and exit are dialogs laid over the main panel, which therefore stays active beneath
    // them.
    for (const auto& [button, opened] :
         std::array<std::pair<cb::Button*, cb::Object*>, 2>{{{buttons.settings, &settings}, {buttons.exit, &exit}}}) {
        button->bind(b.menu, "ClickSound");
        bind_switch(*button, {opened}, {});
    }
}

SettingsPanel build_menu_settings(MenuBuild& b) {
    cb::World& w = b.world;
    Menu_Manager& m = b.menu;
    cb::Object* box = nullptr;
    cb::Object& layer = dialog_layer(w, "SettingsPanel", "SettingsBox", {820, 660}, box);
    ui::text(w, "SettingsTitle", box, {{0, 285}, {600, 60}}, "SETTINGS", 40, colour::gold);

    // Each switch shows the face that turns its sound off while the sound plays, and the face
    // that turns it back on while it is muted.
    struct Toggle {
        const char* label_name;
        const char* label;
        float x;
        const char* off_name;
        const char* off_operation;
        const char* on_name;
        const char* on_operation;
        // Addresses of the menu's own fields, so that the loop below can store both faces of each
        // switch there.
        cb::Ref<cb::Object>* off_field;
        cb::Ref<cb::Object>* on_field;
    };
    const std::array<Toggle, 2> toggles{{
        {"MusicLabel", "MUSIC", -200, "MenuSoundOff", "MenusoundOFF", "MenuSoundOn", "MenusoundOn", &m.MenuSoundOff,
         &m.MenuSoundOn},
        {"SoundLabel", "SOUND", 200, "GameSoundOff", "GameSoundOFF", "GameSoundOn", "GameSoundON", &m.GameSoundOff,
         &m.GameSoundOn},
    }};
    for (const Toggle& t : toggles) {
        ui::text(w, t.label_name, box, {{t.x - 90, 215}, {160, 50}}, t.label, 28);
        // The caption names the present state while the operation brings the opposite one, so the
        // "ON" face carries the off operation. Both faces share one place, for music at x = -200 +
        // 70 = -130, and each press hides the pressed face and shows the other.
        cb::Button& off = ui::button(w, t.off_name, box, {{t.x + 70, 215}, {150, 56}}, "ON", colour::go);
        cb::Button& on = ui::button(w, t.on_name, box, {{t.x + 70, 215}, {150, 56}}, "OFF", colour::stop);
        on.object().set_active(false);
        bind_menu(off, m, t.off_operation);
        bind_switch(off, {&on.object()}, {&off.object()});
        bind_menu(on, m, t.on_operation);
        bind_switch(on, {&off.object()}, {&on.object()});
        *t.off_field = &off.object();
        *t.on_field = &on.object();
    }

    // Control modes 0..3; the highlight of the chosen one frames its button.
    ui::text(w, "ControlsLabel", box, {{0, 150}, {400, 40}}, "DRIVING CONTROLS", 26);
    // Names and labels run in parallel, and the position in them is the mode number passed to
    // carControll_Setter.
    const std::array<const char*, 4> mode_names{"TouchControlBtn", "TiltControlBtn", "WheelControlBtn",
                                                "JoystickControlBtn"};
    const std::array<const char*, 4> mode_labels{"BUTTONS", "TILT", "WHEEL", "JOYSTICK"};
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Gives -285, -95, 95 and 285, a row centred on the box.
        const float x = -285 + 190 * static_cast<float>(i);
        // Created before its button so that it is drawn behind it; being 18 larger each way, it
        // shows as a 9 unit rim.
        cb::Image& hover =
            ui::image(w, "Control_Hover" + std::to_string(i), box, {{x, 90}, {178, 80}}, colour::highlight);
        hover.object().set_active(false);
        // Appended in mode order, so element i frames the button of mode i.
        m.Control_Hover.emplace_back(&hover);
        bind_menu(ui::button(w, mode_names[k], box, {{x, 90}, {160, 62}}, mode_labels[k], colour::button, 22), m,
                  "carControll_Setter", i);
    }

    // How strongly the on-screen steering turns the bus, and the low-speed assist.
    auto& steering = box->add<steering_settings>();
    ui::text(w, "SteeringLabel", box, {{-290, 5}, {180, 50}}, "STEERING", 26);
    steering.sensitivity_text = &ui::text(w, "SteeringValue", box, {{-20, 5}, {120, 50}}, "100%", 28, colour::gold);
    struct Step {
        const char* name;
        const char* label;
        float x;
        const char* operation;
    };
    for (const Step& st : {Step{"SteerSofterBtn", "-", -120, "Softer"}, Step{"SteerSharperBtn", "+", 80, "Sharper"}}) {
        cb::Button& step = ui::button(w, st.name, box, {{st.x, 5}, {70, 56}}, st.label, colour::button, 32);
        // The click belongs to the menu but the operation to the steering component, so bind_menu,
        // which sends both to the menu, does not fit here.
        step.bind(m, "ClickSound");
        step.bind(steering, st.operation);
    }
    cb::Button& assist = ui::button(w, "SteerAssistBtn", box, {{270, 5}, {220, 56}}, "ASSIST OFF", colour::quiet, 22);
    assist.bind(m, "ClickSound");
    assist.bind(steering, "SwitchAssist");
    // The button's own caption, kept so that the component can reach it.
    steering.assist_text = assist.object().get<cb::Text>();

    // The three outside links.
    bind_menu(ui::button(w, "RateUsBtn", box, {{-255, -90}, {230, 60}}, "RATE US"), m, "RateUSBtn");
    bind_menu(ui::button(w, "MoreGamesBtn", box, {{0, -90}, {230, 60}}, "MORE GAMES"), m, "MoreGameBtn");
    bind_menu(ui::button(w, "PrivacyPolicyBtn", box, {{255, -90}, {230, 60}}, "PRIVACY POLICY", colour::button, 22), m,
              "PrivacyPolicy");

    // The privacy notice: accepting it is recorded; the button then gives way to a note.
    ui::text(w, "PrivacyNotice", box, {{-110, -180}, {520, 60}},
             "We keep your progress and settings on this device. Read the privacy policy above.", 20);
    cb::Button& accept = ui::button(w, "PrivacyAcceptBtn", box, {{270, -180}, {180, 56}}, "ACCEPT", colour::go);
    cb::Object& accepted =
        ui::text(w, "PrivacyAccepted", box, {{270, -180}, {180, 56}}, "ACCEPTED", 26, colour::go).object();
    // Shares the accept button's place, so only one of the two may be active at a time.
    accepted.set_active(false);
    bind_menu(accept, m, "PrivacyPolicyAcceptbtn");
    bind_switch(accept, {&accepted}, {&accept.object()});

    SettingsPanel settings;
    settings.panel = &layer;
    // Returned without a binding: its panel is created later, by build_menu_ad_settings, which
    // then binds this button.
    settings.ad_settings =
        &ui::button(w, "AdSettingsBtn", box, {{-270, -280}, {200, 50}}, "AD SETTINGS", colour::quiet, 20);
    cb::Button& close = ui::button(w, "SettingsCloseBtn", box, {{270, -280}, {200, 56}}, "CLOSE");
    close.bind(m, "ClickSound");
    bind_switch(close, {}, {&layer});
    return settings;
}

// Yes goes to the menu's "Quityes" operation, while No merely hides the layer. The layer is
// returned so that wire_menu_main_panel can let the exit button open it.
cb::Object& build_menu_exit(MenuBuild& b) {
    cb::World& w = b.world;
    cb::Object* box = nullptr;
    cb::Object& layer = dialog_layer(w, "ExitPanel", "ExitBox", {560, 260}, box);
    ui::text(w, "ExitQuestion", box, {{0, 50}, {500, 60}}, "Leave the game?", 34);
    bind_menu(ui::button(w, "QuitYesBtn", box, {{-130, -60}, {200, 66}}, "YES", colour::stop), b.menu, "Quityes");
    cb::Button& stay = ui::button(w, "QuitNoBtn", box, {{130, -60}, {200, 66}}, "NO", colour::go);
    stay.bind(b.menu, "ClickSound");
    bind_switch(stay, {}, {&layer});
    return layer;
}

}  // namespace citybus::scenes::menu
