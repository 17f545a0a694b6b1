// The buses of the game, in garage order: the garage's carousel, the mission scene's bus list and
// the free-roam scene's bus list all index this one table, since the garage stores the carousel
// index as the player's bus.
#pragma once

#include <array>
#include <string>

#include "platform/core.h"
#include "platform/ui.h"

namespace citybus::scenes {

struct BusModel {
    const char* title;          // as the garage names it
    const char* ownership_key;  // the stored key that marks it bought: its garage info panel's name
    const char* price;          // coins, decimal text
    const char* mesh;           // its model (assets/models/<mesh>.glb): body, windows, doors, lamps
    cb::Color body;             // the colour of its stand-in, should the model be missing
    float roof = 3.0f;          // metres of body height (a double decker stands taller)
};

// Prices: a mission pays roughly 13,000 to 50,000 coins, so each bus takes several missions more
// than the one before it (ARCHITECTURE.md has the figures, from bench/sim/economy.sh).
inline constexpr std::array<BusModel, 5> kBuses{{
    {"City Bus", "OwnedCityBus", "0", "bus_city", {0.95f, 0.78f, 0.10f, 1}},
    {"School Bus", "OwnedSchoolBus", "90000", "bus_school", {1.00f, 0.55f, 0.05f, 1}},
    {"Coach", "OwnedCoach", "220000", "bus_coach", {0.20f, 0.40f, 0.85f, 1}},
    {"Double Decker", "OwnedDoubleDecker", "400000", "bus_double_decker", {0.80f, 0.10f, 0.12f, 1}, 4.2f},
    {"Airport Shuttle", "OwnedAirportShuttle", "650000", "bus_airport_shuttle", {0.92f, 0.94f, 0.96f, 1}},
}};

// How each bus drives, parallel to kBuses: the dearer ones are quicker, hold the road better and
// carry more fuel, and burn more of it.
struct BusTraits {
    float top_speed;  // km/h: the engine's governor in top gear (its gearing), and the speed cap
    float pull;       // drive force at the wheels in each gear, relative to the City Bus's
    float mass;       // kg
    float grip;       // tyre friction
    float tank;       // litres
    float burn;       // the fuel step's consumption rate: litres per second at 10,000 rpm
    int seats;
};
inline constexpr std::array<BusTraits, 5> kBusTraits{{
    {80, 1.00f, 11000, 1.10f, 40, 0.80f, 30},
    {85, 1.05f, 10000, 1.15f, 50, 0.85f, 40},
    {100, 1.20f, 12500, 1.20f, 70, 0.95f, 50},
    {85, 1.15f, 14000, 1.15f, 80, 1.10f, 80},
    {110, 1.40f, 11500, 1.30f, 90, 0.95f, 60},
}};
// A mission bus starts with this share of its tank: less than full, since a full tank retires
// every fuel station at once.
inline constexpr float kMissionFuelShare = 0.5f;

// One line of the garage: the bus's figures beside its price.
[[nodiscard]] std::string bus_sheet(const BusTraits& traits);

// The bus's outline, shared by the model and the drivable bus: origin on the ground under its
// middle, +Z ahead.
inline constexpr cb::Vec3 kBusSize{2.5f, 3.0f, 11.0f};
// The passenger door on the right-hand side, ahead of the front axle, at ground level.
inline constexpr cb::Vec3 kDoorSpot{1.9f, 0, 3.5f};

// Adds the bus's look (its model, and the wheels) as children of `root`; nothing physical. The
// body's renderer is returned (its model's lamps light through it).
cb::MeshRenderer& add_bus_look(cb::World& world, cb::Object& root, const BusModel& model);

// What a driving scene's buses are wired to.
struct BusWiring {
    bool mission = false;                    // door trigger, boarding target, collision watcher, fuel burn
    cb::Object* direction_target = nullptr;  // the direction indicator's reference object
};

// A drivable bus, inactive until its scene's controller picks it: the object tagged "Player" with
// its rigid body and vehicle controller, the "Bus" tagged body collider, the driver, the door and
// the nitro exhaust; in the mission also the door trigger that swallows boarding passengers, the
// boarding target and the collision watcher, and half a tank that burns (the mission's one
// arrival detector rides whichever bus is driven: see the mission scene). `traits` sets its engine, gearing, weight,
// grip and tank.
cb::Object& build_drivable_bus(cb::World& world, std::string name, const BusModel& model, const BusTraits& traits,
                               const BusWiring& wiring);

}  // namespace citybus::scenes
