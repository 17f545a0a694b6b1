// Placeholder until the scene's own content lands: a stand-in that leads to the main menu.
#include "scenes/builders.h"

namespace citybus::scenes {

void build_mission(cb::World& world) { build_stand_in(world, kMission, "a scene still being built"); }

}  // namespace citybus::scenes
