// Tests of components that cast rays without the physics system (the painters) put a stand-in
// physics behind World::physics() while this lives; before it, and after, the world has what it
// had (a bare world's own physics hits nothing).
#pragma once

#include "platform/core.h"
#include "platform/physics.h"
#include "runtime/core/system.h"

namespace cb::test {

class UsePhysics {
public:
    // `physics` outlives this.
    UsePhysics(World& world, Physics& physics) : world_(world), before_(world.physics()) {
        runtime::set_physics(world, &physics);
    }
    ~UsePhysics() { runtime::set_physics(world_, &before_); }
    UsePhysics(const UsePhysics&) = delete;
    UsePhysics& operator=(const UsePhysics&) = delete;

private:
    World& world_;
    Physics& before_;
};

}  // namespace cb::test
