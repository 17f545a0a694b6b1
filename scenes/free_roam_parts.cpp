/*
 * Attaches its object to the player's bus once; without a bus it stays put.
 */
#include "scenes/free_roam_parts.h"

namespace citybus::scenes {

void ride_on_player::on_start() {
    cb::Object* bus = world().find_with_tag("Player");
    if (!bus) return;
    object().set_parent(bus);
    object().set_local_position(cb::Vec3::zero());
}

}  // namespace citybus::scenes
