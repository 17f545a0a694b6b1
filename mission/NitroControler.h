// NitroControler: the on-screen nitro button. While it is held the bus runs with 25000 N*m of
// engine torque and a top speed of 200 km/h, the nitro sound plays and the particle effect shows;
// on release the bus gets 120 km/h and 10000 N*m, whatever it had before the first boost.
// The button's object carries the nitro sound. The last button created is the registered one.
#pragma once

#include "platform/core.h"
#include "platform/ui.h"

class NitroControler : public cb::Component {
    CB_COMPONENT(NitroControler)
public:
    cb::Ref<cb::Object> racer;      // holds the driving control released together with the nitro
    cb::Ref<cb::Object> playerCar;  // the bus, found by its "Player" tag at start
    cb::Ref<cb::Image> fillBg;      // a gauge hidden at start
    static inline cb::Ref<NitroControler> instance;
    bool is_Accelarator = true;       // the next press raises the torque
    cb::Ref<cb::Object> nosPartical;  // the particle effect, found by its name "NosPartical" at start

    // The release work: normal top speed and torque, sound off, the racer control released.
    void switchMethodeUp();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_start() override;
    void on_pointer_down(const cb::PointerEvent& event) override;
    void on_pointer_up(const cb::PointerEvent& event) override;
};
