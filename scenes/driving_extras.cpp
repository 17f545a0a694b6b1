/*
 * Small driving components that reach their targets through references, checked at each use so
 * that an unset one does nothing. The horn and the camera button are called by name through their
 * operation tables. The gauge and the beeper instead poll the controls and the vehicle every
 * frame.
 */
#include "scenes/driving_extras.h"

namespace citybus::scenes {

void horn::Sound() {
    if (cb::AudioSource* s = source.get()) s->play();
}

const cb::OperationTable& horn::operations() const {
    static const cb::OperationTable table{cb::op("Sound", &horn::Sound)};
    return table;
}

void camera_views::Next() {
    if (cb::VehicleCamera* rig = cb::VehicleCamera::instance.get()) rig->cycle_view();
}

const cb::OperationTable& camera_views::operations() const {
    static const cb::OperationTable table{cb::op("Next", &camera_views::Next)};
    return table;
}

void tilt_gauge::on_frame() {
    const cb::MobileControls* c = controls.get();
    cb::LayoutRect* m = marker.get();
    // A tilt_steer of 0.5 puts the marker at 70 with the default span of 140.
    if (c && m) m->anchored_position.x = c->tilt_steer() * span;
}

void reverse_beeper::on_frame() {
    cb::AudioSource* s = source.get();
    const cb::VehicleController* v = vehicle.get();
    if (!s || !v) return;
    // Creeping back at -0.3 stays silent and -0.6 beeps. A time scale of 0 counts as not
    // reversing, so a pause stops the loop.
    const bool reversing = v->current_gear() < 0 && v->signed_speed() < -0.5f && world().time_scale() > 0;
    if (reversing && !s->playing())
        s->play();
    else if (!reversing && s->playing())
        s->stop();
}

void reverse_beeper::on_disable() {
    if (cb::AudioSource* s = source.get()) s->stop();
}

void add_reverse_beep(cb::World& w, cb::Object& bus, cb::VehicleController& vehicle) {
    cb::Object& o = w.create("ReverseBeep", &bus);
    auto& s = o.add<cb::AudioSource>();
    s.clip = "reverse_beep";
    s.loop = true;
    s.volume = 0.6f;
    auto& beeper = o.add<reverse_beeper>();
    beeper.vehicle = &vehicle;
    beeper.source = &s;
}

}  // namespace citybus::scenes
