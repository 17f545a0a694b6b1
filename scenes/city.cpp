#include "scenes/city.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace citybus::scenes {

using cb::Vec3;

namespace {

constexpr float kBorderHeight = 1.6f;     // metres: above the bus's bumper, below its windows
constexpr float kBorderThickness = 2.0f;  // more than a step of a bus at its top speed
constexpr float kWallFriction = 0.1f;     // walls and buildings: a scraping bus slides along

// A deterministic height per block, so the skyline does not take draws from the game's generator.
float building_height(int column, int row) {
    const unsigned h = static_cast<unsigned>(column * 73856093) ^ static_cast<unsigned>(row * 19349663);
    return 8.0f + static_cast<float>(h % 23u);
}

cb::Object& box(cb::World& w, cb::Object* parent, const char* name, Vec3 centre, Vec3 size, cb::Color colour) {
    cb::Object& o = w.create(name, parent);
    o.set_position(centre);
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.shape = cb::MeshShape::box;
    mesh.size = size;
    mesh.material.color = colour;
    // What lies flat on the ground shades nothing but itself.
    mesh.cast_shadows = size.y > 0.5f;
    mesh.stays_put = true;  // the city is built once and never moves
    return o;
}

constexpr std::array<const char*, 6> kFacades{"facade_cream", "facade_brick", "facade_blue",
                                              "facade_sand",  "facade_grey",  "facade_mint"};
constexpr std::array<const char*, 3> kShopFronts{"shopfront_red", "shopfront_green", "shopfront_blue"};
constexpr std::array<cb::Color, 4> kRoofEdges{
    {{0.32f, 0.33f, 0.36f, 1}, {0.55f, 0.28f, 0.22f, 1}, {0.85f, 0.84f, 0.8f, 1}, {0.25f, 0.35f, 0.42f, 1}}};
constexpr float kShopFloor = 4;  // metres: the ground floor's shop fronts
constexpr float kFloor = 3;      // each floor above, one row of the facade's windows
constexpr float kBay = 3.5f;     // metres a window bay
constexpr float kShopWidth = 6;  // metres a shop front

// A building seen (nothing physical): shop fronts on the ground floor, storeys of windows above
// and a roof edge, on a square `side` metres across standing on `base`. `pick` chooses its
// facade, shops, roof edge and number of storeys.
void add_building_look(cb::World& w, cb::Object* parent, Vec3 base, float side, int pick) {
    const auto p = static_cast<unsigned>(pick) * 2654435761u;
    const int floors = 2 + static_cast<int>((p >> 8) % 8u);
    const float top = kShopFloor + kFloor * static_cast<float>(floors);
    const float bays = std::max(1.0f, std::round(side / kBay));
    cb::Object& shops = box(w, parent, "ShopFronts", base + Vec3{0, kShopFloor * 0.5f, 0},
                            {side + 0.1f, kShopFloor, side + 0.1f}, cb::Color::white());
    cb::Material& front = shops.get<cb::MeshRenderer>()->material;
    front.main_texture = kShopFronts[(p >> 4) % kShopFronts.size()];
    front.texture_scale = {std::max(1.0f, std::round(side / kShopWidth)), 1};
    cb::Object& storeys = box(w, parent, "Facade", base + Vec3{0, (kShopFloor + top) * 0.5f, 0},
                              {side, top - kShopFloor, side}, cb::Color::white());
    cb::Material& wall = storeys.get<cb::MeshRenderer>()->material;
    wall.main_texture = kFacades[(p >> 12) % kFacades.size()];
    wall.texture_scale = {bays, static_cast<float>(floors)};
    box(w, parent, "RoofEdge", base + Vec3{0, top + 0.25f, 0}, {side + 0.5f, 0.5f, side + 0.5f},
        kRoofEdges[(p >> 16) % kRoofEdges.size()]);
}

}  // namespace

Vec3 City::junction(int column, int row) const {
    return plan.origin + Vec3{static_cast<float>(column) * plan.block, 0, static_cast<float>(row) * plan.block};
}

std::size_t road_along_x(const CityPlan& plan, int column, int row) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(plan.columns) + static_cast<std::size_t>(column);
}

std::size_t road_along_z(const CityPlan& plan, int column, int row) {
    const auto rows = static_cast<std::size_t>(plan.rows);
    return (rows + 1) * static_cast<std::size_t>(plan.columns) + static_cast<std::size_t>(column) * rows +
           static_cast<std::size_t>(row);
}

KerbSpot City::kerb_spot(std::size_t road, float fraction, bool against) const {
    const cb::RoadSegment& r = roads.at(road);
    const Vec3 from = against ? r.to : r.from;
    const Vec3 to = against ? r.from : r.to;
    const Vec3 along = (to - from).normalized();
    const Vec3 right{along.z, 0, -along.x};  // right of the driving direction, Y up
    const float lane = plan.road_width * 0.25f;
    KerbSpot s;
    s.position = cb::lerp(from, to, fraction) + right * lane;
    s.heading = std::atan2(along.x, along.z) * cb::kRadToDeg;
    s.kerb_side = right;
    return s;
}

City plan_city(const CityPlan& plan) {
    City city;
    city.plan = plan;
    city.roads = cb::road_grid(plan.origin, plan.columns, plan.rows, plan.block);
    return city;
}

City build_city(cb::World& w, const CityPlan& plan) {
    City city = plan_city(plan);
    city.root = &w.create("City");
    cb::Object* root = city.root;
    const float width = static_cast<float>(plan.columns) * plan.block + plan.road_width * 2;
    const float depth = static_cast<float>(plan.rows) * plan.block + plan.road_width * 2;
    const Vec3 centre = plan.origin + Vec3{static_cast<float>(plan.columns) * plan.block * 0.5f, 0,
                                           static_cast<float>(plan.rows) * plan.block * 0.5f};

    // Ground under everything: what the wheels roll on and what people walk on.
    cb::Object& ground = box(w, root, "Ground", centre + Vec3{0, -0.5f, 0}, {width, 1, depth}, cb::Color::white());
    ground.get<cb::MeshRenderer>()->cast_shadows = false;
    cb::Material& turf = ground.get<cb::MeshRenderer>()->material;
    turf.main_texture = "grass";  // 4 m a picture
    turf.texture_scale = {width / 4, depth / 4};
    auto& ground_box = ground.add<cb::BoxCollider>();
    ground_box.size = {width, 1, depth};
    auto& walk = ground.add<cb::NavSurface>();
    walk.size = {width, 1, depth};

    // Road surfaces, drawn only: each grid line one long strip with its lane lines (a pattern 6 m
    // long, repeated), the roads along X turned a quarter so that their lines run along them, and
    // over every junction a patch with its zebra crossings and stop lines.
    const cb::Color asphalt{0.72f, 0.72f, 0.74f, 1};  // times the pattern, which carries the lines
    constexpr float kRoadPattern = 6;                 // metres of road the pattern shows
    auto road = [&](Vec3 middle, float length, float yaw) {
        cb::Object& o = box(w, root, "Road", middle, {plan.road_width, 0.02f, length}, asphalt);
        o.set_euler_angles({0, yaw, 0});
        cb::Material& m = o.get<cb::MeshRenderer>()->material;
        m.main_texture = "road";
        m.texture_scale = {1, length / kRoadPattern};
    };
    for (int c = 0; c <= plan.columns; ++c) {
        const Vec3 a = city.junction(c, 0);
        const float len = static_cast<float>(plan.rows) * plan.block + plan.road_width;
        road(a + Vec3{0, 0.01f, len * 0.5f - plan.road_width * 0.5f}, len, 0);
    }
    for (int r = 0; r <= plan.rows; ++r) {
        const Vec3 a = city.junction(0, r);
        const float len = static_cast<float>(plan.columns) * plan.block + plan.road_width;
        road(a + Vec3{len * 0.5f - plan.road_width * 0.5f, 0.01f, 0}, len, 90);
    }
    constexpr float kJunctionPatch = 16;  // metres square, as its pattern is drawn
    for (int c = 0; c <= plan.columns; ++c)
        for (int r = 0; r <= plan.rows; ++r) {
            cb::Object& patch = box(w, root, "Junction", city.junction(c, r) + Vec3{0, 0.0125f, 0},
                                    {kJunctionPatch, 0.025f, kJunctionPatch}, asphalt);
            patch.get<cb::MeshRenderer>()->material.main_texture = "junction";
        }

    // A building in every block, standing back from the kerb by the pavement, which is drawn
    // only: the wheels and the walkers share the ground under it.
    const float inset = plan.road_width * 0.5f + plan.pavement;
    const float footprint = plan.block - 2 * inset;
    const float paved = plan.block - plan.road_width;
    for (int c = 0; c < plan.columns; ++c)
        for (int r = 0; r < plan.rows; ++r) {
            cb::Object& pavement =
                box(w, root, "Pavement", city.junction(c, r) + Vec3{plan.block * 0.5f, 0.02f, plan.block * 0.5f},
                    {paved, 0.04f, paved}, cb::Color::white());
            cb::Material& slabs = pavement.get<cb::MeshRenderer>()->material;
            slabs.main_texture = "paving";  // 2 m a picture
            slabs.texture_scale = {paved / 2, paved / 2};
            const float h = building_height(c, r);
            const Vec3 middle = city.junction(c, r) + Vec3{plan.block * 0.5f, h * 0.5f, plan.block * 0.5f};
            // One solid block for the wheels and the walkers; what is seen of it is a terrace of
            // four buildings.
            cb::Object& b = w.create("Building", root);
            b.set_position(middle);
            auto& solid = b.add<cb::BoxCollider>();
            solid.size = {footprint, h, footprint};
            solid.friction = kWallFriction;
            auto& cut = b.add<cb::NavSurface>();
            cut.size = {footprint, h, footprint};
            cut.walkable = false;
            for (int k = 0; k < 4; ++k) {
                const Vec3 corner{(k % 2 == 0 ? -0.25f : 0.25f) * footprint, 0, (k < 2 ? -0.25f : 0.25f) * footprint};
                add_building_look(w, root, city.junction(c, r) + Vec3{plan.block * 0.5f, 0, plan.block * 0.5f} + corner,
                                  footprint * 0.5f, c * 7 + r * 3 + k * 5);
            }
        }
    // The border: a kerb and a wall round the edge of the ground, which no bus drives through.
    const cb::Color concrete{0.55f, 0.55f, 0.52f, 1};
    const float half_w = width * 0.5f - kBorderThickness * 0.5f;
    const float half_d = depth * 0.5f - kBorderThickness * 0.5f;
    const Vec3 rise{0, kBorderHeight * 0.5f, 0};
    const std::array<std::pair<Vec3, Vec3>, 4> sides{{
        {centre + rise + Vec3{0, 0, -half_d}, {width, kBorderHeight, kBorderThickness}},
        {centre + rise + Vec3{0, 0, half_d}, {width, kBorderHeight, kBorderThickness}},
        {centre + rise + Vec3{-half_w, 0, 0}, {kBorderThickness, kBorderHeight, depth}},
        {centre + rise + Vec3{half_w, 0, 0}, {kBorderThickness, kBorderHeight, depth}},
    }};
    for (const auto& [at, size] : sides) {
        cb::Object& wall = box(w, root, "BorderWall", at, size, concrete);
        auto& solid = wall.add<cb::BoxCollider>();
        solid.size = size;
        solid.friction = kWallFriction;
    }

    // Traffic lanes over the road grid.
    cb::Object& lanes = w.create("TrafficLanes", root);
    city.lanes = &lanes.add<cb::LaneGraph>();
    cb::LaneLayout layout;
    layout.lane_offset = plan.road_width * 0.25f;
    layout.junction_setback = plan.road_width * 0.7f;
    cb::build_lanes(*city.lanes, city.roads, layout);
    return city;
}

}  // namespace citybus::scenes
