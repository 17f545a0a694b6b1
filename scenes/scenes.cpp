#include "scenes/scenes.h"

namespace citybus::scenes {

void register_all(cb::World&) {}

}  // namespace citybus::scenes
