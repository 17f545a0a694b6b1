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
    cb::Color body;
    cb::Color trim;
    float roof = 3.0f;  // metres of body height (a double decker stands taller)
};

inline constexpr std::array<BusModel, 5> kBuses{{
    {"City Bus", "OwnedCityBus", "0", {0.95f, 0.78f, 0.10f, 1}, {0.15f, 0.15f, 0.18f, 1}},
    {"School Bus", "OwnedSchoolBus", "2500", {1.00f, 0.55f, 0.05f, 1}, {0.10f, 0.10f, 0.10f, 1}},
    {"Coach", "OwnedCoach", "5000", {0.20f, 0.40f, 0.85f, 1}, {0.90f, 0.90f, 0.95f, 1}},
    {"Double Decker", "OwnedDoubleDecker", "9000", {0.80f, 0.10f, 0.12f, 1}, {0.95f, 0.90f, 0.80f, 1}, 4.2f},
    {"Airport Shuttle", "OwnedAirportShuttle", "15000", {0.92f, 0.94f, 0.96f, 1}, {0.10f, 0.60f, 0.45f, 1}},
}};

// The bus's outline, shared by the model and the drivable bus: origin on the ground under its
// middle, +Z ahead.
inline constexpr cb::Vec3 kBusSize{2.5f, 3.0f, 11.0f};
// The passenger door on the right-hand side, ahead of the front axle, at ground level.
inline constexpr cb::Vec3 kDoorSpot{1.9f, 0, 3.5f};

// Adds the bus's look (body, windows, trim, wheels) as children of `root`; nothing physical.
void add_bus_look(cb::World& world, cb::Object& root, const BusModel& model);

// What a driving scene's buses are wired to.
struct BusWiring {
    bool mission = false;                 // stop markers, door trigger, collision watcher, fuel burn
    cb::Image* progress_panel = nullptr;  // the arrival detector's progress panel and bar
    cb::Image* progress_bar = nullptr;
    cb::Object* direction_target = nullptr;  // the direction indicator's reference object
};

// A drivable bus, inactive until its scene's controller picks it: the object tagged "Player" with
// its rigid body and vehicle controller, the "Bus" tagged body collider, the driver, the door and
// the nitro exhaust; in the mission also the arrival detector looking down from inside the body,
// the door trigger that swallows boarding passengers, the boarding target and the collision
// watcher, and a tank of 45 of 62 litres that burns.
cb::Object& build_drivable_bus(cb::World& world, std::string name, const BusModel& model, const BusWiring& wiring);

}  // namespace citybus::scenes
