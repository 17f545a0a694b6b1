// The parts every driving scene shares: the sun, the chase camera rig, the on-screen driving
// controls with their selector and the nitro button, the minimap, the traffic and the scenery
// that moves by itself.
#pragma once

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "scenes/city.h"

namespace citybus::scenes {

// A directional light over the city.
void build_sun(cb::World& world);

// The chase camera rig tagged "VehicleCamera"; its first child is the camera view. It follows the
// object tagged "Player" and hides `bus_controls` in its boarding view.
cb::Object& build_chase_camera(cb::World& world, cb::Object* bus_controls);

struct DrivingControls {
    cb::Object* root = nullptr;   // "BusControls": every driving control, hidden while boarding
    cb::Object* racer = nullptr;  // the pedal the nitro button releases with itself
};
// The on-screen driving controls: the four control panels of MobileControls (touch buttons,
// tilt, steering wheel, joystick), each with its pedals, and the nitro button; and the selector
// "MobileControls" that drives the bus from them.
DrivingControls build_driving_controls(cb::World& world);

// The bus's engine as it is heard: it keeps the looping engine sound of its object playing with
// the pitch following the engine speed (idle to the governed top) and the volume rising with the
// throttle and the road speed; silent while the engine is cut (an empty tank) and while the game
// is paused.
class engine_sound : public cb::Component {
    CB_COMPONENT(engine_sound)
public:
    cb::Ref<cb::VehicleController> vehicle;
    cb::Ref<cb::AudioSource> source;
    float idle_pitch = 0.8f;  // at the engine's lowest speed
    float top_pitch = 1.9f;   // at its highest
    float idle_volume = 0.35f;
    float full_volume = 0.85f;  // at full throttle, or at speed
    float loud_speed = 60;      // km/h at which the road speed alone is heard fully

protected:
    void on_frame() override;
};

// The engine sound "EngineSound" of a drivable bus, on a child of `bus`, heard once the bus is
// active.
void add_engine_sound(cb::World& world, cb::Object& bus, cb::VehicleController& vehicle);

// The minimap's own layer: icons and the route drawn for the map camera only, high over the
// roofs, so that the chase camera never sees them.
inline constexpr int kMapLayer = 8;
inline constexpr float kMapIconHeight = 60;  // metres above the ground
// What the minimap marks, in the colours of its legend.
namespace map_colour {
inline constexpr cb::Color pick_up{0.95f, 0.85f, 0.15f, 1};
inline constexpr cb::Color drop_off{0.2f, 0.85f, 0.4f, 1};
inline constexpr cb::Color fuel{1.0f, 0.5f, 0.1f, 1};
inline constexpr cb::Color route{0.2f, 0.6f, 1.0f, 1};
inline constexpr cb::Color bus{1, 1, 1, 1};
}  // namespace map_colour

// A round icon of the minimap over `place` (its child, so that it comes and goes with it).
cb::Object& add_map_icon(cb::World& world, cb::Object& place, const char* name, cb::Color colour, float diameter = 12);

// The route for the minimap: a wide copy of `source`'s line, high over the roofs, on the map's
// layer; shown while the source is.
class map_route : public cb::Component {
    CB_COMPONENT(map_route)
public:
    cb::Ref<cb::LineRenderer> source;
    cb::Ref<cb::LineRenderer> line;

protected:
    void on_frame() override;
};

// Which entries the minimap's legend lists.
enum class MapLegend { bus_only, mission };

// The minimap: a camera high over the bus that draws into the picture "minimap", its frame on
// the screen with the legend beside it, and the map marker that turns with the bus.
void build_minimap(cb::World& world, cb::Object* hud, MapLegend legend = MapLegend::bus_only);

// The way out for a stuck bus: "BusRescue" over the city's lanes, and its button "RescueBtn"
// under the minimap on `hud`.
void build_rescue(cb::World& world, const City& city, cb::Object* hud);

// The traffic spawner "TrafficSpawner" and its car templates (inactive, tagged "TrafficCar",
// kinematic bodies with a box). Returns the spawner's object.
cb::Object& build_traffic(cb::World& world, const City& city, int max_cars, cb::Vec3 at);

// Street lamps that breathe, a scrolling advertisement board and a spinning sign. The lamps
// breathe between 60% and 100% of `street_lamps`: 0 in daylight, where they stand dark, up to 1
// at dusk and night.
void build_scenery(cb::World& world, const City& city, float street_lamps = 0);

}  // namespace citybus::scenes
