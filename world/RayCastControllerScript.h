// The arrival detector on the bus. Every frame it looks straight down; while the bus stands on a
// stop marker facing the marker's heading (under 15 degrees off) the progress bar fills by 0.01 a
// frame. A full bar removes the marker and opens the passenger door: for boarding at the pick-up
// marker ("FrontTrigger"), for leaving at the drop-off marker ("OutTrigger").
#pragma once

#include "platform/animation.h"
#include "platform/core.h"
#include "platform/ui.h"

class RayCastControllerScript : public cb::Component {
    CB_COMPONENT(RayCastControllerScript)
public:
    static inline cb::Ref<RayCastControllerScript> instance;  // the latest detector to wake
    float angle = 0;                                          // degrees off the marker's heading, last marker frame
    cb::Ref<cb::Image> pickbarPanel;                          // the progress panel, shown while a stop is confirmed
    cb::Ref<cb::Image> pickbar;                               // the bar inside it
    cb::Ref<cb::Object> Bus;                                  // the bus
    cb::Ref<cb::Animator> GateAnim;                           // the passenger door: "GateOpen" 1 open, 2 closed
    bool PassengerCanMove = false;  // set when a door opens; boarding figures walk from then on
    float fillbaramount = 0;        // pick-up progress, 0 to 1
    float fillbarDropamount = 0;    // drop-off progress, 0 to 1

    // Opens the door for boarding.
    void gateOpen_In();
    // Opens the door for leaving and starts the drop-off point's release routine.
    void gateOpen_Out();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_frame() override;

private:
    void show_panel(bool on);
};
