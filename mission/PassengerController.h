// The pick-up group: the passengers waiting at one pick-up point. When it starts it draws 2 to 4
// of its inactive candidate figures without replacement and shows them; once the door trigger
// reports the last one aboard, it shows the drop-off point, arms its gate trigger and turns the
// route guidance on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core.h"
#include "platform/navigation.h"

class PassengerController : public cb::Component {
    CB_COMPONENT(PassengerController)
public:
    std::vector<cb::Ref<cb::NavAgent>> Passenger_Array;  // candidate figures, inactive in the scene
    std::vector<cb::Ref<cb::NavAgent>> agent;            // the group's figures once chosen
    std::vector<std::int32_t> DumyArray;                 // candidate indices chosen, in draw order
    std::int32_t TotolPassenger = 0;                     // size of the group
    cb::Ref<cb::Object> OpeningGate;                     // gate trigger, off until the group boarded
    cb::Ref<cb::Object> OutPoint;                        // the drop-off point to show after boarding
    static inline bool CanOutPoint_Enable = false;       // set by the door trigger: last one is in
    static inline cb::Ref<PassengerController> instance;
    std::int32_t Passenger_Count = 2;     // the drawn group size
    std::int32_t startNumber = 0;         // first candidate index that may be drawn
    std::int32_t DummyIndex = 0;          // next free slot of DumyArray
    std::vector<std::int32_t> numberPot;  // indices still available for drawing
    bool UpdateDisabler = true;           // true until the after-boarding step has run

protected:
    void on_start() override;
    void on_frame() override;

private:
    void draw_group();
    void set_gate_collider(bool on);
};
