/*
 * Reaches into the world's internals to add or list its systems and to choose its physics.
 */
#include "runtime/core/system.h"

#include "runtime/core/world_state.h"

namespace cb::runtime {

void add_system(World& world, std::unique_ptr<detail::System> system) {
    CB_ASSERT(system, "a system to add");
    internals(world).add_system(std::move(system));
}

// A view of the world's own container, not a copy; adding a system may invalidate it.
std::span<const std::unique_ptr<detail::System>> systems(World& world) { return internals(world).systems; }

void set_physics(World& world, Physics* physics) {
    detail::WorldState& s = internals(world);
    s.physics = physics ? physics : s.null_physics.get();
}

}  // namespace cb::runtime
