// Small components of the mission scene that wire the bus's parts where no game component owns
// the job: the one arrival detector riding whichever bus the garage picked, and the reference
// the dashboard's direction lamps compare the bus with, turned along the route ahead.
#pragma once

#include <vector>

#include "platform/animation.h"
#include "platform/core.h"
#include "platform/navigation.h"
#include "world/RayCastControllerScript.h"

namespace citybus::scenes {

// The scene holds one arrival detector, active from the scene's wake (so that its registration
// exists before any bus is picked); when it starts it boards the bus that is active, mounted at
// `mount` in the bus's space, and takes that bus and its door as its own.
class ride_driven_bus : public cb::Component {
    CB_COMPONENT(ride_driven_bus)
public:
    std::vector<cb::Ref<cb::Object>> buses;
    std::vector<cb::Ref<cb::Animator>> doors;  // parallel to `buses`
    cb::Ref<RayCastControllerScript> detector;
    cb::Vec3 mount{};

protected:
    void on_start() override;
};

// Faces the way the route goes from the bus: toward the first corner of the route farther than
// `lookahead` metres. The route is the guide's path once the guide is on (the way to the
// drop-off); before that, this object's own agent plans the way to the pick-up marker. With no
// route the heading stays as it was.
class route_heading : public cb::Component {
    CB_COMPONENT(route_heading)
public:
    cb::Ref<cb::NavAgent> guide;  // the route guide's agent
    float lookahead = 6;          // metres

protected:
    void on_frame() override;
};

}  // namespace citybus::scenes
