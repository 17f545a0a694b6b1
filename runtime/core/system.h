// How a part of the runtime (physics, navigation, tweens, ad networks, drawing) takes part in
// every frame of a world.
#pragma once

#include "platform/core.h"

namespace cb::detail {

// A part of the runtime that takes part in every frame. Every hook is optional.
class System {
public:
    virtual ~System() = default;
    // A component was attached (also for copies and scene builds), or is about to be freed.
    virtual void component_added(Component&) {}
    virtual void component_removed(Component&) {}
    // One fixed physics step of `dt` seconds, after the components' physics-step calls.
    virtual void physics_step(World&, double /*dt*/) {}
    // After the components' frame calls, routines and delayed calls: animation, navigation.
    virtual void after_frame_calls(World&) {}
    // The tween phase.
    virtual void tween_phase(World&) {}
    // After end-of-frame destruction and scene switches, before drawing.
    virtual void end_of_frame(World&) {}
    // A scene switch is about to end the old scene's objects.
    virtual void scene_ending(World&) {}
};

}  // namespace cb::detail
