// The mission's interface: the heads-up display over the driving view, and the pause, fail,
// result and revive panels with the buttons the mission controller dispatches on by name.
#include <array>
#include <string>

#include "scenes/interface.h"
#include "scenes/mission_parts.h"
#include "scenes/mission_readout.h"

namespace citybus::scenes {

namespace colour = ui::colour;

namespace {

// The click reaches the controller's shared Button_Click, so the object name, not the label,
// carries the choice. Keep names as spelled, "Paus" included; "Home" and "Restart" recur on
// several panels.
cb::Button& panel_button(cb::World& w, GamePlayController& mission, const char* name, cb::Object& panel, ui::Box box,
                         const char* label, cb::Color face = colour::button) {
    cb::Button& b = ui::button(w, name, &panel, box, label, face);
    b.bind(mission, "Button_Click");
    return b;
}

cb::Object& titled_panel(cb::World& w, const char* name, const char* title, cb::Vec2 size, cb::Color title_colour) {
    cb::Object& p = ui::panel(w, name, nullptr, {{0, 0}, size}, colour::panel, false);
    // Offsets run from the panel's centre, so the title hangs from the top edge at any height: on
    // the 470-high pause panel its middle is at 235 - 50 = 185 and its top at 215, 20 below the
    // edge.
    ui::text(w, std::string(name) + "Title", &p, {{0, size.y * 0.5f - 50}, {size.x - 40, 60}}, title, 44, title_colour);
    return p;
}

// A line of the result panel: its label on the left, the text the controller fills on the right.
cb::Text& result_line(cb::World& w, cb::Object& panel, float y, const char* label, const char* field) {
    // The label spans -240 to 20 and the value 30 to 250, so they do not overlap and both fit a
    // panel 600 wide.
    ui::text(w, std::string(field) + "Label", &panel, {{-110, y}, {260, 40}}, label, 26);
    return ui::text(w, field, &panel, {{140, y}, {220, 40}}, "0", 28, colour::gold);
}

}  // namespace

// Elements the controller updates go straight into its fields; the ones needed elsewhere come back
// in MissionHud. The optional third pair of a box is the point of the parent that the offset
// counts from: {0, 1} is top left, {1, 1} top right, {0.5f, 0} bottom middle.
MissionHud build_mission_hud(cb::World& w, GamePlayController& mission) {
    MissionHud hud;
    hud.root = &ui::element(w, "HUD", nullptr, ui::kFullScreen);
    cb::Object& root = *hud.root;

    panel_button(w, mission, "Paus", root, {{60, -50}, {90, 70}, {0, 1}}, "II");

    cb::Object& clock = ui::panel(w, "ClockBar", &root, {{0, -110}, {200, 56}, {0.5f, 1}}, colour::bar, true);
    mission.timerText = &ui::text(w, "timerText", &clock, {{0, 0}, {190, 50}}, "00:00", 34);

    cb::Object& coins = ui::panel(w, "CoinBar", &root, {{-350, -50}, {200, 56}, {1, 1}}, colour::bar, true);
    ui::image(w, "CoinIcon", &coins, {{-70, 0}, {36, 36}}, colour::gold, "coin_round");
    mission.TotalCoinsText_Topbar =
        &ui::text(w, "TotalCoinsText_Topbar", &coins, {{25, 0}, {140, 50}}, "0", 30, colour::gold);

    cb::Object& fuel = ui::panel(w, "FuelHud", &root, {{170, -125}, {300, 44}, {0, 1}}, colour::bar, true);
    ui::text(w, "FuelLabel", &fuel, {{-110, 0}, {70, 40}}, "FUEL", 22);
    ui::image(w, "hudFuelBarBack", &fuel, {{35, 0}, {200, 18}}, colour::quiet);
    // Shares the box of the track made just before it. Later elements draw on top, so the track
    // shows only where the gauge is not filled.
    mission.hudFuelBar = &ui::gauge(w, "hudFuelBar", &fuel, {{35, 0}, {200, 18}}, colour::go);

    // The dashboard gauge under the pedals' row, updated at the physics rate.
    cb::Object& dash = ui::panel(w, "FuelDash", &root, {{0, 40}, {240, 30}, {0.5f, 0}}, colour::bar, true);
    ui::image(w, "FuelBarBack", &dash, {{0, 0}, {220, 14}}, colour::quiet);
    mission.FuelBar = &ui::gauge(w, "FuelBar", &dash, {{0, 0}, {220, 14}}, {1.0f, 0.6f, 0.1f, 1});

    // The arrival detector's progress, shown while the bus stands on a stop.
    cb::Object& progress = ui::panel(w, "pickbarPanel", &root, {{0, 150}, {420, 70}}, colour::bar, false);
    hud.progress_panel = progress.get<cb::Image>();
    ui::text(w, "pickbarLabel", &progress, {{0, 16}, {400, 30}}, "HOLD STILL ON THE STOP", 22);
    ui::image(w, "pickbarBack", &progress, {{0, -14}, {380, 16}}, colour::quiet);
    hud.progress_bar = &ui::gauge(w, "pickbar", &progress, {{0, -14}, {380, 16}}, colour::highlight);
    // Starts empty so that no progress shows before the bus has begun to hold still.
    hud.progress_bar->fill_amount = 0;

    // What the driver needs to know, kept up to date by the readout (on an object of its own:
    // on an interface object a component would make it take the pointer).
    auto& readout = w.create("MissionReadout").add<mission_readout>();
    readout.mission = &mission;
    cb::Object& task = ui::panel(w, "ObjectiveBar", &root, {{0, -165}, {560, 44}, {0.5f, 1}}, colour::bar, true);
    readout.objective = &ui::text(w, "ObjectiveText", &task, {{0, 0}, {540, 40}}, "Pick up passengers at the stop", 26);
    cb::Object& load = ui::panel(w, "LoadHud", &root, {{170, -180}, {300, 56}, {0, 1}}, colour::bar, true);
    readout.fuel = &ui::text(w, "FuelLitres", &load, {{0, 13}, {290, 26}}, "", 20);
    readout.passengers = &ui::text(w, "PassengerCount", &load, {{0, -13}, {290, 26}}, "PASSENGERS 0/0", 20);
    cb::Object& meter = ui::panel(w, "Speedometer", &root, {{0, 95}, {240, 60}, {0.5f, 0}}, colour::bar, true);
    readout.speed = &ui::text(w, "SpeedText", &meter, {{-25, 0}, {170, 54}}, "0 KM/H", 32);
    readout.gear = &ui::text(w, "GearText", &meter, {{90, 0}, {50, 54}}, "D", 34, colour::gold);
    readout.penalty = &ui::text(w, "PenaltyText", &root, {{0, 230}, {300, 70}}, "", 56, colour::stop);
    // Setting the text alone does not show a penalty; the object must be activated too.
    readout.penalty->object().set_active(false);
    hud.readout = &readout;
    return hud;
}

// Takes the readout that build_mission_hud creates, so the HUD has to be built first. The panels
// have no parent, so hiding the HUD's root does not hide them.
void build_mission_panels(cb::World& w, GamePlayController& mission, mission_readout& readout) {
    // The backdrop shown under the pause, fail and result panels.
    mission.TotalTextPanel = &ui::panel(w, "TotalTextPanel", nullptr, ui::kFullScreen, colour::backdrop, false);

    // Created after the backdrop so that it draws over it. The backdrop is a separate object, not
    // a parent, so it has to be shown and hidden alongside the panel.
    cb::Object& pause = titled_panel(w, "pausPanel", "PAUSED", {560, 470}, colour::text);
    mission.pausPanel = &pause;
    panel_button(w, mission, "Resume", pause, {{0, 110}, {300, 64}}, "RESUME", colour::go);
    panel_button(w, mission, "Restart", pause, {{0, 35}, {300, 64}}, "RESTART");
    panel_button(w, mission, "Home", pause, {{0, -40}, {300, 64}}, "HOME", colour::quiet);
    // The control modes, each with its highlight behind it: touch, tilt, wheel, joystick.
    ui::text(w, "ControlsLabel", &pause, {{0, -105}, {400, 30}}, "CONTROLS", 22);
    constexpr std::array<const char*, 4> modes{{"BUTTONS", "TILT", "WHEEL", "STICK"}};
    // The index is both the argument given to carControll_Setter and the highlight's position in
    // Control_Hover, so reordering `modes` would change what each button selects.
    for (int i = 0; i < 4; ++i) {
        // The centres fall at -195, -65, 65 and 195. The outermost highlight ends at 195 + 62 =
        // 257, inside the panel's half width of 280.
        const cb::Vec2 at{-195.0f + 130.0f * static_cast<float>(i), -165};
        // Made before its button so that it lies behind it; 124 by 64 against 112 by 52 leaves a
        // rim of 6 on each side.
        cb::Image& hover =
            ui::image(w, "Control_Hover" + std::to_string(i), &pause, {at, {124, 64}}, colour::highlight);
        hover.object().set_active(false);
        mission.Control_Hover.emplace_back(&hover);
        cb::Button& b = ui::button(w, std::string("Control") + modes[static_cast<std::size_t>(i)], &pause,
                                   {at, {112, 52}}, modes[static_cast<std::size_t>(i)], colour::quiet, 20);
        b.bind(mission, "carControll_Setter", i);
    }

    cb::Object& fail = titled_panel(w, "failPanel", "MISSION FAILED", {560, 400}, colour::stop);
    mission.failPanel = &fail;
    // This default reason stands until other text is written through the readout's pointer.
    readout.fail_reason =
        &ui::text(w, "failText", &fail, {{0, 70}, {500, 40}}, "The passengers could not be delivered.", 24);
    panel_button(w, mission, "Restart", fail, {{0, -5}, {300, 64}}, "TRY AGAIN", colour::go);
    panel_button(w, mission, "Home", fail, {{0, -80}, {300, 64}}, "HOME", colour::quiet);
    // Bound directly to ShowRewardedVideo, so this click bypasses the name dispatch in
    // Button_Click.
    ui::button(w, "FreeCoins", &fail, {{0, -150}, {300, 50}}, "+1000 COINS (VIDEO)", colour::gold, 20)
        .bind(mission, "ShowRewardedVideo");

    cb::Object& done = titled_panel(w, "CompletePanel", "MISSION COMPLETE", {600, 520}, colour::gold);
    mission.CompletePanel = &done;
    // The five rows step down by 45, from 150 to -30. The last one ends at -50 and the "Next"
    // button begins at -78, so another row at this spacing would run into the button.
    mission.TotalPassenger = &result_line(w, done, 150, "PASSENGERS", "TotalPassenger");
    mission.Timetxt_WinPanel = &result_line(w, done, 105, "TIME", "Timetxt_WinPanel");
    mission.coinstxt = &result_line(w, done, 60, "REWARD", "coinstxt");
    mission.PalentyText = &result_line(w, done, 15, "PENALTY", "PalentyText");
    mission.TotalCoins_winpanel = &result_line(w, done, -30, "TOTAL", "TotalCoins_winpanel");
    panel_button(w, mission, "Next", done, {{0, -110}, {300, 64}}, "NEXT", colour::go);
    panel_button(w, mission, "Home", done, {{0, -185}, {300, 56}}, "HOME", colour::quiet);

    // Nothing opens the revive panel; its buttons are wired for a scene that would.
    cb::Object& revive = titled_panel(w, "revivePanel", "REVIVE?", {520, 320}, colour::text);
    mission.revivePanel = &revive;
    panel_button(w, mission, "Revive", revive, {{0, 20}, {300, 64}}, "REVIVE", colour::go);
    panel_button(w, mission, "Cancel", revive, {{0, -60}, {300, 64}}, "NO THANKS", colour::quiet);
}

}  // namespace citybus::scenes
