// The people of the mission: the passengers waiting at a pick-up point and the figures that step
// off the bus at a drop-off point and walk away along the pavement.
#pragma once

#include "platform/character.h"
#include "platform/core.h"
#include "platform/navigation.h"

namespace citybus::scenes {

// A released figure walks to `destination` once it appears.
class walk_off : public cb::Component {
    CB_COMPONENT(walk_off)
public:
    cb::Vec3 destination{};

protected:
    void on_start() override;
};

// Swings a figure's legs and arms as it walks: a stride cycle that runs with the walking speed,
// read from the figure's character mover (or, without one, from its navigation agent's velocity),
// and that eases to the limbs hanging straight while the figure stands. Each limb is an object
// pivoting at the hip or shoulder; the legs swing about the figure's side axis in turn, each arm
// against the leg on its side.
class walk_cycle : public cb::Component {
    CB_COMPONENT(walk_cycle)
public:
    cb::Ref<cb::CharacterMover> mover;
    cb::Ref<cb::NavAgent> agent;
    cb::Ref<cb::Object> left_leg, right_leg, left_arm, right_arm;
    float stride = 1.3f;   // metres walked in one full cycle (two steps)
    float leg_swing = 30;  // degrees each way at full walking speed
    float arm_swing = 24;
    float full_speed = 1.4f;  // m/s at which the swing is widest

    float phase_ = 0;   // radians into the cycle
    float amount_ = 0;  // 0 standing .. 1 walking, eased
    // The walking speed now, in m/s.
    [[nodiscard]] float speed() const;

protected:
    void on_frame() override;
};

// A candidate passenger, inactive: tagged "People", with its agent, walker, mover and animator,
// and its ragdoll (an inactive child "Regdoll", a figure lying on the ground) for when the bus
// runs it over. A figure's origin is where it stands: its feet are at the origin, its head 1.8 m
// above.
cb::Object& build_waiting_passenger(cb::World& world, cb::Object& group, cb::Vec3 at, float facing, int look);

// A leaving-figure template, inactive; each copy walks off to `destination`.
cb::Object& build_leaving_figure(cb::World& world, cb::Object& point, cb::Vec3 destination, int look);

}  // namespace citybus::scenes
