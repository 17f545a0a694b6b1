/*
 * Works out a traffic car's braking from its speed change between frames and sets its model's
 * lamps.
 */
#include "scenes/car_lamps.h"

namespace citybus::scenes {

void car_lamps::on_frame() {
    const cb::TrafficCar* driver = car.get();
    cb::MeshRenderer* model = look.get();
    if (!driver || !model) return;
    const float dt = world().frame_time();
    const float kmh = driver->speed_kmh();
    // The starting -1 marks that no earlier speed is known, so the first frame never counts as
    // slowing.
    const bool slowing = last_kmh_ >= 0 && dt > 0 && (last_kmh_ - kmh) / dt > slowing_kmh_s;
    last_kmh_ = kmh;
    lit_for_ = slowing || kmh <= standing_kmh ? hold_seconds : lit_for_ - dt;
    const std::uint32_t brake = lit_for_ > 0 ? cb::lamp_bit(cb::Lamp::brake) : 0;
    model->lit_lamps = cb::lamp_bit(cb::Lamp::head) | brake;
}

}  // namespace citybus::scenes
