#include "scenes/level_table.h"

#include <cmath>

namespace citybus::scenes {

namespace {

// Metres along the grid's roads between two points (the blocks' corners are not cut).
float road_distance(cb::Vec3 a, cb::Vec3 b) { return std::abs(a.x - b.x) + std::abs(a.z - b.z); }

}  // namespace

LevelPlan level_plan(const City& city, int series, int level) {
    LevelPlan p;
    p.series = series;
    p.level = level;
    // The levels walk through the pairs of pick-up and drop-off places in a different order in
    // each series, so that neighbouring levels differ.
    const auto picks = pick_places();
    const auto drops = drop_places();
    const auto pairs = static_cast<int>(picks.size() * drops.size());
    const int pair = (series * 11 + level * 7) % pairs;
    p.places.pick = picks[static_cast<std::size_t>(pair) / drops.size()];
    p.places.drop = drops[static_cast<std::size_t>(pair) % drops.size()];

    const SeriesPlan& s = kSeriesPlans[series];
    p.traffic_cars = s.traffic_cars + 2 * (level / 10);
    const float pace = s.pace * (1 + kPaceGainPerLevel * static_cast<float>(level));
    const cb::Vec3 start = start_position(city, p.places.pick);
    const cb::Vec3 pick = stop_position(city, p.places.pick);
    const cb::Vec3 drop = stop_position(city, p.places.drop);
    const float way = road_distance(start, pick) + road_distance(pick, drop);
    p.target_seconds = static_cast<int>(std::lround(kStopSeconds + way / pace));
    return p;
}

int level_stars(const LevelPlan& plan, int seconds, int penalty) {
    if (seconds <= plan.target_seconds && penalty == 0) return 3;
    if (2 * seconds <= 3 * plan.target_seconds) return 2;
    return 1;
}

std::string level_stars_key(int series, int level) {
    return "LevelStars" + std::to_string(series) + "_" + std::to_string(level);
}

}  // namespace citybus::scenes
