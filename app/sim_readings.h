// What the simulator reports of the running game beyond the interface: the player's bus (the
// `bus` of a state line) and any one object with its components' fields (an `object` line).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core.h"

namespace citybus::app {

// The driven bus: the active object tagged "Player" with a VehicleController. Nothing in a scene
// without one.
[[nodiscard]] std::optional<nlohmann::json> bus_reading(cb::World& world);

// An object's name, position, rotation (Euler degrees), active flag and components, each by its
// type name with its fields by name (every component at least its `enabled` flag).
[[nodiscard]] nlohmann::json object_reading(const cb::Object& object);

}  // namespace citybus::app
