// The game's scenes, built by code: every named scene's objects and their fields.
#pragma once

#include <string_view>

#include "platform/core.h"

namespace citybus::scenes {

// Registers every scene of the game with the world.
void register_all(cb::World& world);
// Whether register_all registers a scene of that name (known before any world exists).
[[nodiscard]] bool is_scene_name(std::string_view name);

}  // namespace citybus::scenes
