// The city the missions are driven in: a grid of roads with pavements and buildings between
// them, ground for the wheels, walkable surfaces for the passengers and the route guide, and the
// traffic lanes.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/traffic.h"

namespace citybus::scenes {

struct CityPlan {
    cb::Vec3 origin{-100, 0, -100};  // the south-west road junction
    int columns = 4;                 // blocks along +X
    int rows = 4;                    // blocks along +Z
    float block = 50;                // metres between road centre lines
    float road_width = 10;
    float pavement = 3;  // kerb to building line
};

// Where a road of the grid lies in `City::roads`: the roads along +X come first, row by row,
// then those along +Z, column by column.
[[nodiscard]] std::size_t road_along_x(const CityPlan& plan, int column,
                                       int row);  // (column, row) to (column + 1, row)
[[nodiscard]] std::size_t road_along_z(const CityPlan& plan, int column,
                                       int row);  // (column, row) to (column, row + 1)

// A place on a road where the bus stops: on the right-hand lane, facing along it.
struct KerbSpot {
    cb::Vec3 position;   // on the lane, at ground level
    float heading = 0;   // degrees about +Y; 0 faces +Z
    cb::Vec3 kerb_side;  // unit vector from the lane toward the pavement
};

struct City {
    CityPlan plan;
    cb::Object* root = nullptr;
    cb::LaneGraph* lanes = nullptr;
    std::vector<cb::RoadSegment> roads;

    // The centre of the junction at grid corner (column, row).
    [[nodiscard]] cb::Vec3 junction(int column, int row) const;
    // A stop on road `index` (see `roads`), `fraction` of the way along it, driving from its
    // start toward its end (or, `against` its direction, from its end toward its start).
    [[nodiscard]] KerbSpot kerb_spot(std::size_t road, float fraction, bool against = false) const;
};

// The city's plan and roads only, without building anything (where stops and starts would lie).
[[nodiscard]] City plan_city(const CityPlan& plan = {});
City build_city(cb::World& world, const CityPlan& plan = {});

}  // namespace citybus::scenes
