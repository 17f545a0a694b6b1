// "ZADorav": the level series. It plays the level the level selection handed over ("SeriesNumber"
// and "LevelNo") as a mission on the city, with the level's own pick-up and drop-off stop, traffic
// and time target, and scores it with stars on the result panel. The mission's buttons lead back
// to "MainMenu".
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "scenes/builders.h"
#include "scenes/interface.h"
#include "scenes/level_result.h"
#include "scenes/level_table.h"
#include "scenes/mission_scene.h"

namespace citybus::scenes {

namespace {

// A stored index, or 0 with one warning when it lies outside [0, count).
int stored_index(cb::World& w, const char* key, int count) {
    const int v = w.prefs().get_int(key);
    if (v >= 0 && v < count) return v;
    w.log().warning(std::string("ZADorav: \"") + key + "\" holds " + std::to_string(v) + ", not 0 to " +
                    std::to_string(count - 1) + "; level 1 of series 1 is played");
    return -1;
}

}  // namespace

void build_level_series(cb::World& w) {
    int series = stored_index(w, "SeriesNumber", kLevelSeriesCount);
    int level = series < 0 ? 0 : stored_index(w, "LevelNo", kLevelsInSeries);
    if (series < 0 || level < 0) series = level = 0;
    const LevelPlan plan = level_plan(plan_city(), series, level);

    MissionLayout layout;
    layout.levels = {plan.places};
    layout.picks = {plan.places.pick};
    layout.drops = {plan.places.drop};
    // Made before the mission, so that in the frame the result panel opens the level is scored
    // before the mission's outcome is reported.
    auto& result = w.create("LevelResult").add<level_result>();
    GamePlayController& mission = build_mission(w, {.traffic_cars = plan.traffic_cars, .layout = &layout});
    result.mission = &mission;
    result.plan = plan;
    result.target_text =
        &ui::text(w, "LevelTarget", nullptr, {{0, -208}, {700, 32}, {0.5f, 1}}, "", 22, ui::colour::gold);
    result.stars_text =
        &ui::text(w, "LevelStarsText", mission.CompletePanel.get(), {{0, -66}, {400, 28}}, "", 26, ui::colour::gold);
}

}  // namespace citybus::scenes
