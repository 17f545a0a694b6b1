/*
 * Casts one ray down per frame and sorts the hit by its collider's tag into pick-up or drop-off
 * progress, two separate counters that share one panel and bar. A full counter destroys the marker
 * and calls the matching gate method, which opens the door, switches the camera view and lets
 * passengers move. Without a usable hit the frame ends early, leaving panel and progress as they
 * were.
 */
#include "world/RayCastControllerScript.h"

#include <cmath>

#include "mission/Passenger_Out.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "world/VehicleCameraViews.h"

namespace {
// The unsigned angle in degrees (0 to 180) between two directions; 0 when either is zero.
// Measured to a ten-thousandth of a degree, so that a marker laid at exactly 15 degrees to the
// bus reads 15 whatever rounding the two rotations carry.
float direction_angle(cb::Vec3 a, cb::Vec3 b) {
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double d = ax * bx + ay * by + az * bz;
    // Cross length and dot product both grow with the lengths of a and b, so atan2 needs no
    // normalised input: (1,0,0) and (0,0,2) give atan2(2, 0), 90 degrees.
    const double c = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (c == 0 && d == 0) return 0;
    const double degrees = std::atan2(c, d) * 180.0 / 3.14159265358979323846;
    return static_cast<float>(std::round(degrees * 1e4) / 1e4);
}
}  // namespace

void RayCastControllerScript::on_wake() {
    cb::register_last(instance, this);
    PassengerCanMove = false;
}

void RayCastControllerScript::show_panel(bool on) {
    if (cb::Image* panel = pickbarPanel.get()) panel->object().set_active(on);
}

void RayCastControllerScript::on_frame() {
    const auto hit = world().physics().ray_cast(object().position(), {0, -1, 0});
    if (!hit || !hit->collider || !hit->object) return;
    cb::Object& marker = *hit->object;
    const bool pick_up = hit->collider->object().compare_tag("FrontTrigger");
    const bool drop_off = hit->collider->object().compare_tag("OutTrigger");

    if (pick_up) {
        angle = direction_angle(marker.forward(), object().forward());
        // The limit is strict: a reading of 15 adds nothing, but progress already made on this
        // marker is kept.
        if (angle < 15.0f) {
            fillbaramount += 0.01f;
            show_panel(true);
            if (cb::Image* bar = pickbar.get()) bar->set_fill_amount(fillbaramount);
            if (fillbaramount >= 1.0f) {
                world().destroy(marker);
                gateOpen_In();
                fillbaramount = 0;
            }
        }
    } else {
        // This also runs over a drop-off marker, so it must stay ahead of the drop-off block,
        // which shows the panel again when the bus is aligned.
        show_panel(false);
        fillbaramount = 0;
    }

    if (drop_off) {
        angle = direction_angle(marker.forward(), object().forward());
        if (angle < 15.0f) {
            fillbarDropamount += 0.01f;
            show_panel(true);
            if (cb::Image* bar = pickbar.get()) bar->set_fill_amount(fillbarDropamount);
            if (fillbarDropamount >= 1.0f) {
                world().destroy(marker);
                gateOpen_Out();
                fillbarDropamount = 0;
            }
        } else {
            // Unlike at the pick-up, a misaligned frame here starts the count over.
            fillbarDropamount = 0;
            show_panel(false);
        }
    }
}

void RayCastControllerScript::gateOpen_In() {
    if (cb::Animator* gate = GateAnim.get()) gate->set_integer("GateOpen", 1);
    if (cb::VehicleCamera* camera = cb::VehicleCamera::instance.get()) CameraON(*camera);
    PassengerCanMove = true;
}

void RayCastControllerScript::gateOpen_Out() {
    gateOpen_In();
    // The routine's handle is stored on the Passenger_Out instance; without an instance the door
    // still opens but no routine starts.
    if (Passenger_Out* out = Passenger_Out::instance.get())
        out->stopPassenger_Courtine = start_routine(out->Passenger_Enabler());
}

const cb::OperationTable& RayCastControllerScript::operations() const {
    static const cb::OperationTable table{
        cb::op("gateOpen_In", &RayCastControllerScript::gateOpen_In),
        cb::op("gateOpen_Out", &RayCastControllerScript::gateOpen_Out),
    };
    return table;
}
