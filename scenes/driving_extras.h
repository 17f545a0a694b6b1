// The driving controls' small extras: the horn, the camera button that steps through the chase
// camera's views, the tilt gauge, and the beep a bus sounds while it reverses.
#pragma once

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

// Sounds its source once from the start each time it is pressed.
class horn : public cb::Component {
    CB_COMPONENT(horn)
public:
    cb::Ref<cb::AudioSource> source;

    void Sound();

    [[nodiscard]] const cb::OperationTable& operations() const override;
};

// Steps the chase camera (VehicleCamera::instance) through its views: behind, far and high, and
// the driver's seat (VehicleCamera::cycle_view).
class camera_views : public cb::Component {
    CB_COMPONENT(camera_views)
public:
    void Next();

    [[nodiscard]] const cb::OperationTable& operations() const override;
};

// Keeps its looping source playing while the bus drives backwards, and silent otherwise (and
// while the game is paused).
class reverse_beeper : public cb::Component {
    CB_COMPONENT(reverse_beeper)
public:
    cb::Ref<cb::VehicleController> vehicle;
    cb::Ref<cb::AudioSource> source;

protected:
    void on_frame() override;
    void on_disable() override;
};

// The tilt mode's gauge: its marker slides along the bar as far as the device's tilt steers
// (MobileControls::tilt_steer), full lock at either end.
class tilt_gauge : public cb::Component {
    CB_COMPONENT(tilt_gauge)
public:
    cb::Ref<cb::MobileControls> controls;
    cb::Ref<cb::LayoutRect> marker;
    float span = 140;  // interface pixels from the middle to either end

protected:
    void on_frame() override;
};

// The reverse beep "ReverseBeep" of a drivable bus, on a child of `bus`.
void add_reverse_beep(cb::World& world, cb::Object& bus, cb::VehicleController& vehicle);

}  // namespace citybus::scenes
