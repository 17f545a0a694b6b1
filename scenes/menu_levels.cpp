// The level selection of the main menu: a row of six series buttons, each opened by enough stars,
// over the six series panels of 30 level buttons. A level button is named by its level number,
// records the choice and starts loading the level series scene behind the loading overlay.
#include <array>
#include <string>

#include "scenes/interface.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes::menu {

namespace colour = ui::colour;

namespace {

constexpr cb::Color kLocked{0.05f, 0.05f, 0.08f, 0.55f};
constexpr int kColumns = 10;

// One level button: child 0 its padlock, child 1 its stars, child 2 its selection highlight.
cb::Object& level_button(MenuBuild& b, cb::Object& panel, int index) {
    cb::World& w = b.world;
    const int row = index / kColumns;
    const int column = index % kColumns;
    const cb::Vec2 at{-486 + 108 * static_cast<float>(column), 110 - 110 * static_cast<float>(row)};
    const std::string number = std::to_string(index + 1);
    cb::Button& button = ui::button(w, number, &panel, {at, {92, 92}}, number, colour::button, 32);
    cb::Object& padlock = ui::image(w, "Padlock", &button.object(), {{0, 0}, {92, 92}}, kLocked).object();
    ui::image(w, "PadlockIcon", &padlock, {{30, 30}, {24, 24}}, colour::quiet, "round");
    ui::text(w, "LevelStars", &button.object(), {{0, -32}, {92, 24}}, "* * *", 18, colour::dark_text);
    cb::Object& hover = ui::image(w, "Hover", &button.object(), {{0, 0}, {100, 100}}, colour::highlight).object();
    hover.set_active(false);

    // The highlight moves to the chosen button, the choice is recorded, the level is loaded.
    button.bind(b.menu, "ClickSound");
    button.bind(b.menu, "hoverOff");
    bind_switch(button, {&hover}, {});
    button.bind(b.menu, "LevelBtnFunc");
    button.bind(b.menu, "level_Index", index);
    return button.object();
}

}  // namespace

cb::Object& build_menu_levels(MenuBuild& b) {
    cb::World& w = b.world;
    Menu_Manager& m = b.menu;
    cb::Object& panel =
        ui::panel(w, "LevelSelection_Panel", nullptr, ui::kFullScreen, {0.06f, 0.09f, 0.16f, 0.97f}, false);
    m.LevelSelection_Panel = &panel;
    ui::text(w, "LevelSelectionTitle", &panel, {{0, 240}, {600, 50}}, "SELECT LEVEL", 36, colour::gold);

    const std::array<std::vector<cb::Ref<cb::Object>>*, kSeriesCount> arrays{
        &m.LevelBtn_0, &m.LevelBtn_1, &m.LevelBtn_2, &m.LevelBtn_3, &m.LevelBtn_4, &m.LevelBtn_5};
    for (int k = 0; k < kSeriesCount; ++k) {
        const auto s = static_cast<std::size_t>(k);
        const float x = -500 + 200 * static_cast<float>(k);
        cb::Button& series = ui::button(w, "LevelSeries" + std::to_string(k), &panel, {{x, 170}, {180, 76}},
                                        "SERIES " + std::to_string(k + 1));
        // Child 0: the padlock over a series that needs more stars.
        cb::Object& padlock = ui::image(w, "Padlock", &series.object(), {{0, 0}, {180, 76}}, kLocked).object();
        ui::text(w, "SeriesStars", &padlock, {{0, -26}, {180, 22}}, "NEEDS " + std::string(kSeriesStars[s]) + " STARS",
                 16, colour::gold);
        bind_menu(series, m, "SeriesLevel_Enabler", k);
        m.LevelSeries.emplace_back(&series.object());
        m.LevelSeriesStars.emplace_back(kSeriesStars[s]);

        // The first series is open when the panel first shows.
        cb::Object& levels =
            ui::panel(w, "Series_Levels" + std::to_string(k), &panel, {{0, -60}, {1120, 340}}, colour::bar, k == 0);
        m.Series_Levels.emplace_back(&levels);
        for (int i = 0; i < kLevelsPerSeries; ++i) arrays[s]->emplace_back(&level_button(b, levels, i));
    }

    cb::Button& back = ui::button(w, "LevelBackBtn", &panel, {{-520, -290}, {200, 64}}, "BACK", colour::quiet);
    back.bind(m, "ClickSound");
    bind_switch(back, {m.MainMenu_Panel.get()}, {&panel});
    return panel;
}

}  // namespace citybus::scenes::menu
