// The game's scenes, built by code: every named scene's objects and their fields.
#pragma once

#include "platform/core.h"

namespace citybus::scenes {

// Registers every scene of the game with the world.
void register_all(cb::World& world);

}  // namespace citybus::scenes
