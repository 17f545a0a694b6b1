// The people of the mission: the passengers waiting at a pick-up point and the figures that step
// off the bus at a drop-off point and walk away along the pavement.
#pragma once

#include "platform/core.h"

namespace citybus::scenes {

// A released figure walks to `destination` once it appears.
class walk_off : public cb::Component {
    CB_COMPONENT(walk_off)
public:
    cb::Vec3 destination{};

protected:
    void on_start() override;
};

// A candidate passenger, inactive: tagged "People", with its agent, walker, mover and animator,
// and its ragdoll (an inactive child "Regdoll") for when the bus runs it over.
cb::Object& build_waiting_passenger(cb::World& world, cb::Object& group, cb::Vec3 at, float facing, int look);

// A leaving-figure template, inactive; each copy walks off to `destination`.
cb::Object& build_leaving_figure(cb::World& world, cb::Object& point, cb::Vec3 destination, int look);

}  // namespace citybus::scenes
