// What a drivable bus gives off, as particles (ParticleEmitter): grey puffs from the exhaust that
// thicken with the throttle, the nitro flame (the object "NosPartical", which the nitro button
// shows while held) and dust thrown up behind the wheels while the bus drives off the roads.
#pragma once

#include "platform/core.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "scenes/bus_rescue.h"

namespace citybus::scenes {

// Sets the exhaust's rate from the throttle and switches the dust on while the bus moves off the
// roads (asked of the scene's bus_rescue a few times a second, not every frame).
class bus_exhaust : public cb::Component {
    CB_COMPONENT(bus_exhaust)
public:
    cb::Ref<cb::VehicleController> vehicle;
    cb::Ref<cb::ParticleEmitter> exhaust;
    cb::Ref<cb::ParticleEmitter> dust;
    float idle_rate = 4;       // puffs a second at rest
    float throttle_rate = 26;  // more at full throttle
    float dust_speed = 8;      // km/h above which driving off the road raises dust
    float check_seconds = 0.25f;

    float since_check_ = 0;
    bool off_road_ = false;

protected:
    void on_frame() override;
};

// The exhaust below the back at `exhaust_at`, the nitro flame at `flame_at` and the dust between
// the back wheels at `dust_at` (the bus's local space; its forward axis is +Z).
void add_bus_effects(cb::World& world, cb::Object& bus, cb::VehicleController& vehicle, cb::Vec3 exhaust_at,
                     cb::Vec3 flame_at, cb::Vec3 dust_at);

// The flash of coins when a mission is won: the bus's object "CoinFlash" at `at` (its local space),
// inactive until the mission controller shows it, then gold sparks thrown up and falling back.
void add_coin_flash(cb::World& world, cb::Object& bus, cb::Vec3 at);

}  // namespace citybus::scenes
