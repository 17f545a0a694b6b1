/*
 * Looks its target up once, at start; a physics step without one leaves this object where it is.
 */
#include "world/MapFollowPlayer.h"

void MapFollowPlayer::on_start() { FollowObj = world().find_with_tag("Player"); }

void MapFollowPlayer::on_physics_step() {
    const cb::Object* followed = FollowObj.get();
    if (!followed) return;
    const cb::Vec3 bus = followed->position();
    object().set_position({bus.x, object().position().y, bus.z});
}
