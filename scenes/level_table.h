// The levels of the level series scene ("ZADorav"): six series of thirty levels, each a mission on
// the city with its own pick-up and drop-off stop, traffic and time target, harder as the series
// and the level number rise. The level selection hands a level over in the stored keys
// "SeriesNumber" and "LevelNo" (0-based).
#pragma once

#include <string>

#include "platform/core.h"
#include "scenes/city.h"
#include "scenes/mission_parts.h"

namespace citybus::scenes {

inline constexpr int kLevelSeriesCount = 6;
inline constexpr int kLevelsInSeries = 30;

// How a series plays: its traffic and the pace its time targets ask for.
struct SeriesPlan {
    int traffic_cars;  // cars around the bus on its first level; two more every ten levels
    float pace;        // metres a second along the way that the first level's target asks for
};
inline constexpr SeriesPlan kSeriesPlans[kLevelSeriesCount] = {
    {6, 4.5f}, {10, 5.0f}, {14, 5.5f}, {18, 6.0f}, {22, 6.5f}, {26, 7.0f},
};
inline constexpr float kPaceGainPerLevel = 0.01f;  // each level asks 1% more pace than the one before
inline constexpr float kStopSeconds = 30;          // boarding and getting off, in every target

struct LevelPlan {
    int series = 0;
    int level = 0;  // 0-based, as "LevelNo" holds it
    MissionLayout::Level places;
    int traffic_cars = 0;
    int target_seconds = 0;  // three stars within it and without a penalty
};

// Level `level` of series `series` (both in range).
[[nodiscard]] LevelPlan level_plan(const City& city, int series, int level);

// Stars for a completed level: 3 within the target and without a penalty, 2 within one and a
// half times the target, else 1.
[[nodiscard]] int level_stars(const LevelPlan& plan, int seconds, int penalty);

// The stored key of a level's best stars ("LevelStars2_7" for level 7 of series 2).
[[nodiscard]] std::string level_stars_key(int series, int level);

}  // namespace citybus::scenes
