// The keys lying about the free-roam city: each one the bus drives through is collected once,
// counted in FreeRoamController::keys, and disappears.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace citybus::scenes {

class key_pickup : public cb::Component {
    CB_COMPONENT(key_pickup)
protected:
    void on_trigger_enter(cb::Collider& other) override;
};

// A spinning key with its pick-up trigger at `at` (on the ground), under `parent`.
cb::Object& build_key(cb::World& world, cb::Object* parent, cb::Vec3 at);

}  // namespace citybus::scenes
