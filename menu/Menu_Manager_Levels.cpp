// Menu_Manager: the level selection: series gated by stars, levels by progress.
#include "menu/Menu_Manager.h"
#include "menu/Menu_Manager_parts.h"
#include "mission/saved_keys.h"

#include "platform/log.h"
#include "platform/prefs.h"

using namespace menu_parts;

namespace {

// The most buttons per series whose highlight hoverOff clears.
constexpr std::size_t kHoverButtons = 30;

}  // namespace

// Level selection -------------------------------------------------------------------------------

std::vector<cb::Ref<cb::Object>>* Menu_Manager::level_buttons(int series) {
    switch (series) {
        case 0:
            return &LevelBtn_0;
        case 1:
            return &LevelBtn_1;
        case 2:
            return &LevelBtn_2;
        case 3:
            return &LevelBtn_3;
        case 4:
            return &LevelBtn_4;
        case 5:
            return &LevelBtn_5;
        // StartFunctionCall and hoverOff use the result without a null test, so each series number
        // below SeriesCount needs a case above.
        default:
            return nullptr;
    }
}

void Menu_Manager::StartFunctionCall() {
    cb::Prefs& prefs = world().prefs();
    // Runs once per set of preferences: progress starts at 0 for each series, and the mark written
    // afterwards keeps later starts from wiping it.
    if (prefs.get_int(saved_keys::Onetime) == 0) {
        for (int k = 0; k < saved_keys::SeriesCount; ++k) prefs.set_int(saved_keys::UnlockLevel(k), 0);
        prefs.set_int(saved_keys::Onetime, 1);
    }
    for (int k = 0; k < saved_keys::SeriesCount; ++k) {
        const std::string key = saved_keys::UnlockLevel(k);
        const std::vector<cb::Ref<cb::Object>>& buttons = *level_buttons(k);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            cb::Object* button = buttons[i].get();
            if (!button) continue;
            // The stored number is the highest open index: 0 opens only the first button, 2 opens
            // buttons 0, 1 and 2 and locks 3. The comparison is made in signed 64 bits, so a
            // negative value would lock them all instead of turning into a huge unsigned number.
            const std::int32_t unlocked = prefs.get_int(key);
            // A locked level button keeps its look and only stops reacting to clicks.
            const bool locked = static_cast<std::int64_t>(i) > unlocked;
            set_child_shown(button, 0, locked);
            if (auto* widget = button->get<cb::Button>()) widget->set_enabled(!locked);
        }
    }
}

void Menu_Manager::gate_series() {
    const cb::Prefs& prefs = world().prefs();
    for (std::size_t i = 0; i < LevelSeries.size(); ++i) {
        cb::Object* series = LevelSeries[i].get();
        if (!series) continue;
        const std::int32_t stars = prefs.get_int(saved_keys::TotalStars);
        // A series with no entry in the list gets empty text, which is no number, so it stays
        // locked and is logged.
        const std::string needed = i < LevelSeriesStars.size() ? LevelSeriesStars[i] : std::string();
        const std::optional<std::int32_t> requirement = parse_decimal(needed);
        if (!requirement)
            world().log().error("Level series " + std::to_string(i) + " stays locked: its star requirement \"" +
                                needed + "\" is not a whole number");
        // Reaching the requirement exactly is enough: "20" opens at 20 stars and not at 19. The
        // first test also keeps an empty requirement from being read.
        const bool open = requirement && stars >= *requirement;
        // A locked series button takes the widget's disabled look.
        if (auto* widget = series->get<cb::Button>()) widget->interactable = open;
        set_child_shown(series, 0, !open);
    }
}

void Menu_Manager::SeriesLevel_Enabler(int index) {
    for (const cb::Ref<cb::Object>& panel : Series_Levels) set_shown(panel, false);
    // Remembered for LevelBtnFunc, which files the pressed level under this series. The index is
    // stored even when it is out of range and no panel is shown.
    currentSeries_Index = index;
    world().prefs().set_int(saved_keys::SeriesNumber, index);
    if (index >= 0 && index < saved_keys::SeriesCount && static_cast<std::size_t>(index) < Series_Levels.size())
        set_shown(Series_Levels[static_cast<std::size_t>(index)], true);
}

void Menu_Manager::LevelBtnFunc() {
    // SeriesLevel_Enabler accepts any index, so the range is checked here before a key is made
    // from it.
    if (currentSeries_Index < 0 || currentSeries_Index >= saved_keys::SeriesCount) return;
    const cb::Object* pressed = world().selected_control();
    if (!pressed) return;
    // One operation serves all level buttons by reading the pressed object's name: a button named
    // "7" stores 7. A name that is no number stores nothing.
    const std::optional<std::int32_t> level = parse_decimal(pressed->name());
    if (!level) return;
    world().prefs().set_int(saved_keys::LevelNo_(currentSeries_Index), *level);
}

void Menu_Manager::level_Index(int index) {
    // Stored before the load starts, under a key of its own that is separate from the per-series
    // ones LevelBtnFunc writes.
    world().prefs().set_int(saved_keys::LevelNo, index);
    show_loading();
    world().load_scene_in_background("ZADorav");
}

void Menu_Manager::hoverOff() {
    for (int k = 0; k < saved_keys::SeriesCount; ++k) {
        const std::vector<cb::Ref<cb::Object>>& buttons = *level_buttons(k);
        // Stops at the shorter limit: 12 buttons are all cleared, while of 40 only the first 30
        // are. Child 0, the lock, is not touched.
        for (std::size_t i = 0; i < kHoverButtons && i < buttons.size(); ++i)
            set_child_shown(buttons[i].get(), 2, false);
    }
}
