/*
 * Copies the pose of a target looked up once at start; without one nothing moves.
 */
#include "world/NavPng.h"

void NavPng::on_start() { FollowObj = world().find_with_tag("Player"); }

void NavPng::on_physics_step() {
    const cb::Object* bus = FollowObj.get();
    if (!bus) return;
    object().set_position(bus->position());
    object().set_rotation(bus->rotation());
}
