// What the mission's heads-up display tells the driver, read from the mission each frame: the
// objective in one short line, the passengers aboard, the speed and the gear ("R" in reverse),
// the litres in the tank, the traffic penalty as it happens ("-50" for a moment), and on the
// fail panel why the mission failed.
#pragma once

#include <cstdint>
#include <string>

#include "mission/GamePlayController.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

class mission_readout : public cb::Component {
    CB_COMPONENT(mission_readout)
public:
    cb::Ref<GamePlayController> mission;
    cb::Ref<cb::Text> objective;
    cb::Ref<cb::Text> passengers;
    cb::Ref<cb::Text> speed;
    cb::Ref<cb::Text> gear;
    cb::Ref<cb::Text> fuel;
    cb::Ref<cb::Text> penalty;  // its object is shown while a new penalty is on view
    cb::Ref<cb::Text> fail_reason;
    float penalty_seconds = 2;  // how long a penalty stays on view

    std::int32_t shown_penalty_ = 0;  // the penalty total last seen
    float penalty_left_ = 0;          // seconds it stays on view
    bool fail_told_ = false;

    // The line for the mission's present step.
    [[nodiscard]] std::string objective_line() const;
    // Passengers in the bus now: those who boarded less those who got off.
    [[nodiscard]] int aboard() const;

protected:
    void on_frame() override;

private:
    [[nodiscard]] cb::VehicleController* bus() const;
};

}  // namespace citybus::scenes
