// The way out for a bus that is stuck: it is put back on the nearest road lane, at rest and
// facing along it, when the player asks (the HUD's rescue button) or by itself once it has made
// no progress for a while off the roads, or standing across them while the driver pushes (wedged
// on a building's corner, nosed into a wall).
// Nothing else of the drive changes: the clock, the passengers and the fuel carry on.
#pragma once

#include "platform/core.h"
#include "platform/traffic.h"

namespace citybus::scenes {

class bus_rescue : public cb::Component {
    CB_COMPONENT(bus_rescue)
public:
    cb::Ref<cb::LaneGraph> lanes;  // the city's lanes; found in the scene when empty
    float road_reach = 3.5f;       // metres from a lane's line within which the bus is on the road
    float stuck_seconds = 6;       // game seconds off the road without progress before it acts
    float progress_metres = 4;     // moving this far resets the wait
    float end_clearance = 6;       // metres kept from a lane's ends, out of the junctions
    float across_degrees = 50;     // a heading this far off every lane near the bus is across the road

    // Puts the driven bus on the nearest lane now.
    void Rescue();
    // Where the bus stands: off every lane by more than `road_reach`, across the lanes within it,
    // or along one of them (also when there is no bus or no lanes).
    enum class Standing { along, across, off_road };
    [[nodiscard]] Standing standing() const;

    float stuck_for_ = 0;  // game seconds off the road without progress so far
    cb::Vec3 anchor_{};    // where the bus was when the wait began

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_frame() override;

private:
    [[nodiscard]] cb::LaneGraph* graph() const;
};

}  // namespace citybus::scenes
