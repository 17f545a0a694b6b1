/*
 * Turns a held button into a temporary boost for the car tagged "Player": a press writes higher
 * limits straight into its vehicle controller, and a release writes fixed normal ones back.
 * on_start looks up the car and the particle effect that press and release then work on. The
 * operation table also offers switchMethodeUp by name, so the release work can run without a
 * pointer event; hiding the effect is left to on_pointer_up.
 */
#include "mission/NitroControler.h"

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace {
constexpr float kBoostTorque = 25000;
constexpr float kBoostSpeedKmh = 200;
constexpr float kNormalTorque = 10000;
constexpr float kNormalSpeedKmh = 120;

// Looks at the object itself, not its children, and gives null for an empty reference or a missing
// controller, so callers test the result.
cb::VehicleController* vehicle_of(const cb::Ref<cb::Object>& car) {
    cb::Object* o = car.get();
    return o ? o->get<cb::VehicleController>() : nullptr;
}
}  // namespace

void NitroControler::on_wake() { cb::register_last(instance, this); }

void NitroControler::on_start() {
    world().log().info("Nos Particals=" + (nosPartical ? nosPartical->description() : std::string()));
    playerCar = world().find_with_tag("Player");
    is_Accelarator = true;
    nosPartical = world().find("NosPartical");
    if (cb::Object* particles = nosPartical.get()) particles->set_active(false);
    if (cb::Image* gauge = fillBg.get()) gauge->object().set_active(false);
}

void NitroControler::on_pointer_down(const cb::PointerEvent& /*event*/) {
    if (auto* sound = object().get<cb::AudioSource>()) sound->play();
    if (cb::Object* particles = nosPartical.get()) particles->set_active(true);
    cb::VehicleController* vehicle = vehicle_of(playerCar);
    // Only the first press after a release writes the torque; the top speed is written on each
    // press.
    if (is_Accelarator) {
        if (vehicle) vehicle->maxEngineTorque = kBoostTorque;
        is_Accelarator = false;
    }
    if (vehicle) vehicle->maxspeed = kBoostSpeedKmh;
}

void NitroControler::on_pointer_up(const cb::PointerEvent& /*event*/) {
    if (cb::Object* particles = nosPartical.get()) particles->set_active(false);
    switchMethodeUp();
}

void NitroControler::switchMethodeUp() {
    if (cb::VehicleController* vehicle = vehicle_of(playerCar)) {
        vehicle->maxspeed = kNormalSpeedKmh;
        vehicle->maxEngineTorque = kNormalTorque;
    }
    if (auto* sound = object().get<cb::AudioSource>()) sound->stop();
    if (cb::Object* control = racer.get())
        if (auto* button = control->get_in_children<cb::DriveButton>(true)) button->clear_pressed();
    is_Accelarator = true;
}

const cb::OperationTable& NitroControler::operations() const {
    static const cb::OperationTable table{cb::op("switchMethodeUp", &NitroControler::switchMethodeUp)};
    return table;
}
