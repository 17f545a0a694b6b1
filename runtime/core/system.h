// How a part of the runtime (physics, navigation, tweens, ad networks, drawing) or a host's own
// watcher takes part in every frame of a world, and which physics answers the world's ray casts.
// This and HostInput (host_input.h) are the ways into a world from outside the runtime; its
// books (world_state.h) are the runtime's own.
#pragma once

#include <memory>
#include <span>

#include "platform/core.h"
#include "platform/physics.h"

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

namespace cb::runtime {

// Adds `system` to the world's frame; the world owns it, and runs its systems in the order they
// were added.
void add_system(World& world, std::unique_ptr<detail::System> system);

// The world's systems, in the order they were added.
[[nodiscard]] std::span<const std::unique_ptr<detail::System>> systems(World& world);

// The world's first system of type T, or null.
template <class T>
[[nodiscard]] T* find_system(World& world) {
    for (const auto& s : systems(world))
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

// What World::physics() answers from now on: `physics` (which outlives its use), or, for null,
// the world's own, which hits nothing.
void set_physics(World& world, Physics* physics);

}  // namespace cb::runtime
