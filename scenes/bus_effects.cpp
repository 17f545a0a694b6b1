/*
 * Builds particle emitters as children of the bus and drives two of them from the vehicle's state.
 * add_bus_effects hands the smoke and dust emitters to a bus_exhaust component, which updates them
 * each frame and never touches the flame or the coin flash. Whether the bus is off the road is a
 * cached answer, refreshed on a timer, while its speed is tested every frame.
 */
#include "scenes/bus_effects.h"

#include <algorithm>

namespace citybus::scenes {

void bus_exhaust::on_frame() {
    cb::VehicleController* bus = vehicle.get();
    if (!bus) return;
    // With the default rates, half throttle gives 4 + 26 * 0.5 = 17 puffs a second and full
    // throttle 30. The clamp keeps a negative throttle from pulling the rate below idle.
    if (cb::ParticleEmitter* e = exhaust.get())
        e->rate = bus->engine_running() ? idle_rate + throttle_rate * std::clamp(bus->input.throttle, 0.0f, 1.0f) : 0;
    cb::ParticleEmitter* d = dust.get();
    // Without a dust emitter the road check below has no use, so it is skipped as well.
    if (!d) return;
    since_check_ += world().frame_time();
    if (since_check_ >= check_seconds) {
        since_check_ = 0;
        const auto* rescue = world().find_component<bus_rescue>();
        // With no bus_rescue in the world this is false, and the dust stays off.
        off_road_ = rescue && rescue->standing() == bus_rescue::Standing::off_road;
    }
    const bool raising = off_road_ && bus->speed() > dust_speed;
    if (d->enabled() != raising) d->set_enabled(raising);
}

void add_bus_effects(cb::World& w, cb::Object& bus, cb::VehicleController& vehicle, cb::Vec3 exhaust_at,
                     cb::Vec3 flame_at, cb::Vec3 dust_at) {
    const cb::Quat backward = cb::Quat::euler(0, 180, 0);

    cb::Object& pipe = w.create("Exhaust", &bus);
    pipe.set_local_position(exhaust_at);
    pipe.set_local_rotation(backward);
    auto& smoke = pipe.add<cb::ParticleEmitter>();
    smoke.rate = 4;
    smoke.lifetime = 1.2f;
    smoke.speed = 1.2f;
    smoke.spread = 0.35f;
    smoke.rise = 0.6f;
    smoke.start_size = 0.25f;
    smoke.end_size = 1.1f;
    smoke.start_color = {0.45f, 0.45f, 0.47f, 0.45f};
    smoke.end_color = {0.7f, 0.7f, 0.72f, 0};

    // Found by its name and shown by the nitro button while it is held.
    cb::Object& nitro = w.create("NosPartical", &bus);
    nitro.set_local_position(flame_at);
    nitro.set_local_rotation(backward);
    auto& flame = nitro.add<cb::ParticleEmitter>();
    flame.rate = 90;
    flame.burst = 12;
    flame.lifetime = 0.28f;
    flame.speed = 6;
    flame.spread = 0.15f;
    flame.start_size = 0.55f;
    flame.end_size = 0.15f;
    flame.start_color = {1.0f, 0.85f, 0.4f, 1};
    flame.end_color = {0.9f, 0.2f, 0.05f, 0};
    flame.glow = true;

    cb::Object& wheels = w.create("Dust", &bus);
    wheels.set_local_position(dust_at);
    wheels.set_local_rotation(cb::Quat::euler(-30, 180, 0));  // back and up
    auto& dust = wheels.add<cb::ParticleEmitter>();
    dust.rate = 40;
    dust.lifetime = 1.4f;
    dust.speed = 2.5f;
    dust.spread = 0.6f;
    dust.rise = -0.8f;
    dust.start_size = 0.5f;
    dust.end_size = 2.2f;
    dust.start_color = {0.62f, 0.54f, 0.4f, 0.55f};
    dust.end_color = {0.7f, 0.64f, 0.52f, 0};
    // Matches off_road_, which starts false; bus_exhaust enables the emitter once the bus is off
    // the road and fast enough.
    dust.set_enabled(false);

    auto& effects = bus.add<bus_exhaust>();
    effects.vehicle = &vehicle;
    effects.exhaust = &smoke;
    effects.dust = &dust;
}

void add_coin_flash(cb::World& w, cb::Object& bus, cb::Vec3 at) {
    cb::Object& flash = w.create("CoinFlash", &bus);
    flash.set_local_position(at);
    flash.set_local_rotation(cb::Quat::euler(-90, 0, 0));  // up
    auto& coins = flash.add<cb::ParticleEmitter>();
    // No steady stream: the flash comes from the burst alone.
    coins.rate = 0;
    coins.burst = 50;
    coins.lifetime = 1.4f;
    coins.speed = 7;
    coins.spread = 0.9f;
    coins.rise = -8;
    coins.start_size = 0.3f;
    coins.end_size = 0.2f;
    coins.start_color = {1.0f, 0.72f, 0.12f, 0.9f};
    coins.end_color = {1.0f, 0.5f, 0.05f, 0};
    coins.glow = true;
    flash.set_active(false);
}

}  // namespace citybus::scenes
