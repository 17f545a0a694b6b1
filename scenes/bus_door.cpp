/*
 * Polls an animator integer each frame and slides the door toward its open or closed position,
 * turning back midway if the value changes.
 */
#include "scenes/bus_door.h"

namespace citybus::scenes {

void door_motion::on_start() {
    closed_ = object().local_position();
    if (!animator) animator = object().get<cb::Animator>();
}

void door_motion::on_frame() {
    const cb::Animator* a = animator.get();
    if (!a) return;
    const bool open = a->get_integer(parameter) == open_value;
    if (open != was_open_)
        if (cb::AudioSource* s = sound.get()) s->play();
    was_open_ = open;
    const cb::Vec3 goal = open ? closed_ + open_offset : closed_;
    const cb::Vec3 at = object().local_position();
    const cb::Vec3 left = goal - at;
    const float step = speed * world().frame_time();
    const float gap = left.length();
    // Within one step of the goal the door lands exactly on it; an already closed gap takes this
    // path too, which avoids dividing by zero.
    object().set_local_position(gap <= step ? goal : at + left * (step / gap));
}

}  // namespace citybus::scenes
