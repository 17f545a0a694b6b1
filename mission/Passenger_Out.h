// The drop-off point. When it starts (after boarding) it picks the leaving figures that match the
// boarded candidates; once the door has opened here, its release routine creates one leaving
// figure every 1.5 s at the "OutPoint" spot and reports the mission won after the last.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core.h"

class Passenger_Out : public cb::Component {
    CB_COMPONENT(Passenger_Out)
public:
    // Leaving-figure templates, parallel to the pick-up group's candidates. Templates wait
    // inactive in the scene; each released copy is activated.
    std::vector<cb::Ref<cb::Object>> Passenger;
    std::vector<cb::Ref<cb::Object>> Instantiated_Passenger;  // the random mission's releases
    std::int32_t index = 0;                                   // next entry to release
    cb::RoutineHandle stopPassenger_Courtine;                 // the running release, stored by its starter
    static inline cb::Ref<Passenger_Out> instance;
    cb::Ref<cb::Object> Instantiate_Point;  // where leaving figures appear

    // The release routine; whoever opens the door starts it on its own component and stores the
    // handle in stopPassenger_Courtine.
    cb::Routine Passenger_Enabler();
    // Reports the mission won.
    void LevelComplete();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
};
