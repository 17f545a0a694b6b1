/*
 * Assembles the shared parts of a driving scene: light, camera, controls, engine sound, minimap,
 * traffic and scenery. Each build function creates objects in the given world, adds components and
 * wires them to one another by pointer, so a part must exist before another can refer to it. After
 * that the components do the work, and the two whose frame steps are here copy state one way:
 * engine speed into sound, and the guide line into the map's line. The minimap's pieces agree
 * through one layer, one icon height and one texture name. Rescue, traffic and scenery take their
 * lanes, parent object and junctions from a city already built.
 */
#include "scenes/driving.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "mission/NitroControler.h"
#include "platform/audio.h"
#include "platform/curve.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "scenes/bus_lamps.h"
#include "scenes/bus_rescue.h"
#include "scenes/buses.h"
#include "scenes/car_lamps.h"
#include "scenes/driving_extras.h"
#include "scenes/driving_settings.h"
#include "scenes/interface.h"
#include "world/LightBehaviorAuto.h"
#include "world/MapFollowPlayer.h"
#include "world/NavPng.h"
#include "world/Rotate_Material.h"
#include "world/RotatorScript.h"

namespace citybus::scenes {

using cb::Vec3;
namespace colour = ui::colour;

// Recomputes pitch and volume from the bus every frame and keeps no state of its own. If either
// reference is empty it returns early, leaving the sound at its last values.
void engine_sound::on_frame() {
    cb::AudioSource* sound = source.get();
    const cb::VehicleController* bus = vehicle.get();
    if (!sound || !bus) return;
    const float span = bus->maxEngineRPM - bus->minEngineRPM;
    // Position between lowest and highest engine speed as 0 to 1. An empty or reversed range gives
    // 0 instead of a division by zero. Halfway, the default pitch is 0.8 + 1.1 * 0.5 = 1.35.
    const float revs = span > 0 ? std::clamp((bus->engineRPM() - bus->minEngineRPM) / span, 0.0f, 1.0f) : 0;
    sound->pitch = idle_pitch + (top_pitch - idle_pitch) * revs;
    // The stronger of throttle and road speed wins, so a bus coasting fast stays loud with the
    // pedal up. At 30 km/h without throttle, pull is 30 / 60 = 0.5 and the volume 0.35 + 0.5 * 0.5
    // = 0.6.
    const float pull = std::max(bus->input.throttle, loud_speed > 0 ? std::min(bus->speed() / loud_speed, 1.0f) : 0);
    const bool heard = bus->engine_running() && world().time_scale() > 0;
    // Silence is made with the volume alone. The loop is not stopped here, so nothing has to
    // restart it when the engine runs again or the pause ends.
    sound->volume = heard ? idle_volume + (full_volume - idle_volume) * std::clamp(pull, 0.0f, 1.0f) : 0;
}

// Hangs the sound on a child of the bus, so that it moves with the bus. The follower gets both
// references here; without either one its frame step does nothing.
void add_engine_sound(cb::World& w, cb::Object& bus, cb::VehicleController& vehicle) {
    cb::Object& engine = w.create("EngineSound", &bus);
    engine.set_local_position({0, 1.0f, -4.5f});  // the engine sits at the back
    auto& sound = engine.add<cb::AudioSource>();
    sound.clip = "engine";
    sound.loop = true;
    sound.play_on_wake = true;
    auto& follow = engine.add<engine_sound>();
    follow.vehicle = &vehicle;
    follow.source = &sound;
}

// The light is directional, so only its angles matter and no position is set.
void build_sun(cb::World& w) {
    cb::Object& sun = w.create("Sun");
    sun.set_euler_angles({50, -30, 0});
    auto& light = sun.add<cb::Light>();
    light.kind = cb::Light::Kind::directional;
    light.color = {1.0f, 0.96f, 0.88f, 1};
    light.intensity = 1.1f;
}

cb::Object& build_chase_camera(cb::World& w, cb::Object* bus_controls) {
    cb::Object& rig = w.create("VehicleCamera");
    rig.set_tag("VehicleCamera");
    rig.set_position({0, 20, -40});
    auto& chase = rig.add<cb::VehicleCamera>();
    chase.BusControls = bus_controls;
    // High and well back, looking at the road ahead of the bus: the road shows over even the
    // double decker's roof.
    chase.distance = 16;
    chase.height = 7.5f;
    chase.lookHeight = 2.0f;
    chase.lookAhead = 9;
    // Measured from the bus's length, so the seat stays 0.9 m short of half that length if the
    // size changes.
    chase.driverSeat = {-0.7f, 2.3f, kBusSize.z * 0.5f - 0.9f};
    // The view must stay the first child of the rig, as the header promises to callers. Create any
    // further child after it.
    cb::Object& view = w.create("CameraView", &rig);
    auto& camera = view.add<cb::Camera>();
    camera.field_of_view = 60;
    camera.far_plane = 800;
    // Clears the bit of layer 8 and keeps all the others. Anything meant for the map alone must
    // therefore have its layer set to kMapLayer, or this camera draws it as well.
    camera.culling_mask = ~(1u << kMapLayer);  // the minimap's icons are for the map alone
    return rig;
}

namespace {

// The faint disc under the drawn wheel and stick: where a finger takes them.
constexpr cb::Color kControlBack{1, 1, 1, 0.12f};

// Image, label and button share one object, so the role belongs to exactly the area that is drawn.
cb::DriveButton& pedal(cb::World& w, const char* name, cb::Object& panel, ui::Box box, cb::DriveButton::Role role,
                       const char* label) {
    cb::Image& img = ui::image(w, name, &panel, box, colour::control);
    auto& t = img.object().add<cb::Text>();
    t.text = label;
    t.font_size = 28;
    auto& b = img.object().add<cb::DriveButton>();
    b.role = role;
    return b;
}

// The two pedals at the bottom right, in every panel that does not drive by its stick.
cb::Object& pedals(cb::World& w, cb::Object& panel) {
    // The brake's object is dropped and the throttle's returned, because a caller may need the
    // throttle to link it with the nitro button.
    pedal(w, "Brake", panel, {{410, -270}, {120, 120}}, cb::DriveButton::Role::brake, "BRAKE");
    return pedal(w, "Throttle", panel, {{560, -255}, {120, 170}}, cb::DriveButton::Role::throttle, "GO").object();
}

}  // namespace

// Builds the four panels first, then the buttons common to them all, and last the selector, which
// needs pointers to every panel. The common buttons hang on the root rather than on a panel, so
// they do not depend on which panel is in use.
DrivingControls build_driving_controls(cb::World& w) {
    DrivingControls out;
    cb::Object& root = ui::element(w, "BusControls", nullptr, ui::kFullScreen);
    out.root = &root;

    cb::Object& touch = ui::element(w, "touchPanel", &root, ui::kFullScreen);
    pedal(w, "SteerLeft", touch, {{-560, -270}, {120, 120}}, cb::DriveButton::Role::left, "<");
    pedal(w, "SteerRight", touch, {{-410, -270}, {120, 120}}, cb::DriveButton::Role::right, ">");
    pedals(w, touch);

    cb::Object& tilt = ui::element(w, "tiltPanel", &root, ui::kFullScreen);
    pedals(w, tilt);
    // How far the tilt steers: a bar with a marker that slides toward the side it turns to.
    cb::Object& gauge = ui::panel(w, "TiltGauge", &tilt, {{0, 170}, {320, 44}, {0.5f, 0}}, colour::bar, true);
    ui::image(w, "TiltGaugeBar", &gauge, {{0, 0}, {290, 8}}, colour::quiet);
    ui::image(w, "TiltGaugeMiddle", &gauge, {{0, 0}, {4, 30}}, colour::text);
    // Kept by reference because its reader is added only at the end, once the selector it reads
    // from exists.
    cb::Image& tilt_marker = ui::image(w, "TiltMarker", &gauge, {{0, 0}, {22, 34}}, colour::highlight, "tilt_round");

    cb::Object& wheel_panel = ui::element(w, "wheelPanel", &root, ui::kFullScreen);
    ui::image(w, "SteeringWheel", &wheel_panel, {{-470, -200}, {260, 260}}, kControlBack, "wheel_round")
        .object()
        .add<cb::SteeringWheel>();
    // Of the three throttles built here, only the wheel panel's is handed out as the racer. This
    // has to come before the nitro button, which copies the pointer below.
    out.racer = &pedals(w, wheel_panel);

    cb::Object& stick_panel = ui::element(w, "joystickPanel", &root, ui::kFullScreen);
    ui::image(w, "Joystick", &stick_panel, {{-470, -210}, {220, 220}}, kControlBack, "stick_round")
        .object()
        .add<cb::Joystick>();

    // The nitro button: pressed and released by the pointer, with its sound and its gauge.
    cb::Image& nitro_face =
        ui::image(w, "NitroBtn", &root, {{560, -70}, {110, 110}}, {0.2f, 0.6f, 1.0f, 0.8f}, "nitro_round");
    cb::Object& nitro = nitro_face.object();
    nitro.add<cb::Text>().text = "NOS";
    auto& sound = nitro.add<cb::AudioSource>();
    sound.clip = "nitro";
    sound.loop = true;
    auto& boost = nitro.add<NitroControler>();
    boost.racer = out.racer;
    // The gauge is a child of the button, centred 65 below the button's centre. With half heights
    // of 55 and 6, that leaves a gap of 4 between them.
    boost.fillBg = &ui::gauge(w, "fillBg", &nitro, {{0, -65}, {110, 12}}, {0.3f, 0.8f, 1.0f, 1});

    // The horn beside the nitro, and the camera's views under the pause button.
    cb::Button& honk = ui::button(w, "HornBtn", &root, {{430, -70}, {100, 100}}, "HORN", colour::quiet, 22);
    auto& horn_sound = honk.object().add<cb::AudioSource>();
    horn_sound.clip = "horn";
    auto& honker = honk.object().add<horn>();
    honker.source = &horn_sound;
    // The handler is given as a string, here and in the other bindings, so renaming such a method
    // means changing its string too.
    honk.bind(honker, "Sound");
    cb::Button& view = ui::button(w, "CameraBtn", &root, {{60, -262}, {100, 48}, {0, 1}}, "VIEW", colour::quiet, 20);
    view.bind(view.object().add<camera_views>(), "Next");

    // The indicator buttons either side of the speedometer; each lights while its side blinks.
    cb::Object& signal_buttons = w.create("IndicatorButtons");
    // One component serves both buttons, so left and right share a single state. It also holds the
    // two faces, which it needs in order to light them.
    auto& signals = signal_buttons.add<indicator_buttons>();
    cb::Button& left =
        ui::button(w, "IndicatorLeftBtn", &root, {{-185, 95}, {90, 60}, {0.5f, 0}}, "<<", colour::quiet, 28);
    left.bind(signals, "Left");
    signals.left_face = left.object().get<cb::Image>();
    cb::Button& right =
        ui::button(w, "IndicatorRightBtn", &root, {{185, 95}, {90, 60}, {0.5f, 0}}, ">>", colour::quiet, 28);
    right.bind(signals, "Right");
    signals.right_face = right.object().get<cb::Image>();

    // Created without a parent, outside "BusControls", so hiding the controls does not take the
    // selector along with them.
    cb::Object& selector = w.create("MobileControls");
    auto& controls = selector.add<cb::MobileControls>();
    controls.touchPanel = &touch;
    controls.tiltPanel = &tilt;
    controls.wheelPanel = &wheel_panel;
    controls.joystickPanel = &stick_panel;
    auto& tilt_reader = tilt_marker.object().add<tilt_gauge>();
    tilt_reader.controls = &controls;
    tilt_reader.marker = tilt_marker.object().get<cb::LayoutRect>();
    selector.add<stored_driving_settings>().controls = &controls;
    return out;
}

// Being a child, the icon follows the place, and its height of 60 m is counted from the place's
// own origin. The layer keeps it out of the chase camera's view, and with shadows off the raised
// disc cannot darken the street.
cb::Object& add_map_icon(cb::World& w, cb::Object& place, const char* name, cb::Color colour, float diameter) {
    cb::Object& icon = w.create(name, &place);
    icon.set_local_position({0, kMapIconHeight, 0});
    auto& look = icon.add<cb::MeshRenderer>();
    look.shape = cb::MeshShape::cylinder;
    look.size = {diameter, 0.4f, diameter};
    look.material.color = colour;
    look.cast_shadows = false;
    look.layer = kMapLayer;
    return icon;
}

// Mirrors the source line each frame, flattened to one height. A missing or inactive source, or
// one with fewer than two points, hides the copy, since a single point makes no line.
void map_route::on_frame() {
    const cb::LineRenderer* from = source.get();
    cb::LineRenderer* to = line.get();
    if (!to) return;
    const bool shown = from && from->active_and_enabled() && from->points.size() >= 2;
    // Switches only on a change, and only the line component, not its object. While hidden, the
    // old points stay in place and are overwritten before the line is next used.
    if (to->enabled() != shown) to->set_enabled(shown);
    if (!shown) return;
    // Matching the size first keeps the loop in range and drops leftover points when the route has
    // become shorter.
    to->points.resize(from->points.size());
    for (std::size_t i = 0; i < from->points.size(); ++i)
        to->points[i] = {from->points[i].x, kMapIconHeight - 2, from->points[i].z};
}

// Joins three parts: a camera drawing into a texture, a marker over the bus, and the screen panels
// showing the texture and its legend. The texture name "minimap" must be the same on the camera
// and on the image.
void build_minimap(cb::World& w, cb::Object* hud, MapLegend legend) {
    cb::Object& eye = w.create("MinimapCamera");
    eye.set_position({0, 150, 0});
    eye.set_euler_angles({90, 0, 0});  // straight down, north up
    auto& camera = eye.add<cb::Camera>();
    camera.orthographic = true;
    camera.orthographic_size = 95;
    camera.target_texture = "minimap";
    camera.depth = -1;
    eye.add<MapFollowPlayer>();

    cb::Object& marker = w.create("MapMarker");
    marker.add<NavPng>();
    // Above every icon, in the minimap's view only.
    cb::Object& arrow = w.create("MarkerArrow", &marker);
    // Heights decide what covers what from above: route at 58, icons at 60, this arrow at 62. Keep
    // that order, or the bus vanishes under an icon.
    arrow.set_local_position({0, kMapIconHeight + 2, 0});
    auto& look = arrow.add<cb::MeshRenderer>();
    look.size = {6, 0.4f, 10};
    look.material.color = map_colour::bus;
    look.cast_shadows = false;
    look.layer = kMapLayer;
    cb::Object& nose = w.create("MarkerNose", &arrow);
    // The nose spans 2.5 to 5.5 along the arrow, whose front edge is at 5, so it sticks out by
    // 0.5. Raised by 0.2, its top lies above the arrow's and stays visible from overhead.
    nose.set_local_position({0, 0.2f, 4});
    auto& nose_look = nose.add<cb::MeshRenderer>();
    nose_look.size = {2.5f, 0.4f, 3};
    nose_look.material.color = map_colour::route;
    nose_look.cast_shadows = false;
    nose_look.layer = kMapLayer;

    cb::Object& frame = ui::panel(w, "MinimapFrame", hud, {{-145, -225}, {260, 260}, {1, 1}}, colour::bar, true);
    ui::image(w, "Minimap", &frame, {{0, 0}, {248, 248}}, cb::Color::white(), "minimap");

    // The legend beside the map's lower half: a swatch and a word for each kind of mark.
    struct Entry {
        const char* name;
        const char* label;
        cb::Color colour;
    };
    // The bus entry is present in both legends, so there is at least one row.
    std::vector<Entry> entries{{"LegendBus", "BUS", map_colour::bus}};
    if (legend == MapLegend::mission) {
        entries.push_back({"LegendPickUp", "PICK-UP", map_colour::pick_up});
        entries.push_back({"LegendDropOff", "DROP-OFF", map_colour::drop_off});
        entries.push_back({"LegendFuel", "FUEL", map_colour::fuel});
        entries.push_back({"LegendRoute", "ROUTE", map_colour::route});
    }
    const float rows = static_cast<float>(entries.size());
    // The centre rises with the number of rows so that the lower edge stays at -355, level with
    // the map frame's. One row gives centre -332 and height 46; five rows give -272 and 166.
    cb::Object& key = ui::panel(w, "MapLegend", hud, {{-345, -355 + rows * 15 + 8}, {120, rows * 30 + 16}, {1, 1}},
                                colour::bar, true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Rows are 30 apart and centred on the panel, first entry on top. With five entries y runs
        // 60, 30, 0, -30, -60; a single entry sits at 0.
        const float y = rows * 15 - 15 - 30 * static_cast<float>(i);
        ui::image(w, std::string(entries[i].name) + "Swatch", &key, {{-44, y}, {16, 16}}, entries[i].colour,
                  "legend_round");
        ui::text(w, entries[i].name, &key, {{12, y}, {90, 26}}, entries[i].label, 16);
    }
}

// Needs a city from build_city, because plan_city builds nothing and so has no lanes to offer.
void build_rescue(cb::World& w, const City& city, cb::Object* hud) {
    auto& rescue = w.create("BusRescue").add<bus_rescue>();
    rescue.lanes = city.lanes;
    // The button's top edge, at -95, is level with the map frame's, and its right edge meets the
    // frame's left at -275. Its bottom, at -139, clears the tallest legend, which reaches up to
    // -189.
    ui::button(w, "RescueBtn", hud, {{-365, -117}, {180, 44}, {1, 1}}, "BACK ON ROAD", colour::quiet, 18)
        .bind(rescue, "Rescue");
}

// Sets up the spawner, then gives it one template per body type. The city must already have its
// lanes.
cb::Object& build_traffic(cb::World& w, const City& city, int max_cars, Vec3 at) {
    cb::Object& spawner_object = w.create("TrafficSpawner");
    spawner_object.set_position(at);
    auto& spawner = spawner_object.add<cb::TrafficSpawner>();
    spawner.lanes = city.lanes;
    spawner.maxCars = max_cars;
    spawner.spawnRadius = 120;
    // Kept larger than the spawn radius, so that a car placed at the outer edge is not already out
    // of range.
    spawner.despawnRadius = 170;
    spawner.minSpawnDistance = 45;

    // Three body types, each its own model with its wheels (assets/models).
    const std::array<const char*, 3> bodies{"car_saloon", "car_hatchback", "car_van"};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        cb::Object& car = w.create("TrafficCar");
        car.set_tag("TrafficCar");
        auto& body = car.add<cb::Rigidbody>();
        body.kinematic = true;
        body.use_gravity = false;
        auto& box = car.add<cb::BoxCollider>();
        box.size = {1.8f, 1.5f, 4.5f};
        // Half the box's height, so the box stands on the car's origin instead of sinking below
        // it.
        box.center = {0, 0.75f, 0};
        // Each body type has its own pace: 30, 34 and 38 in the order of the list.
        car.add<cb::TrafficCar>().cruiseSpeed = 30 + 4 * static_cast<float>(i);
        auto& look = car.add<cb::MeshRenderer>();
        look.mesh = bodies[i];
        auto& lamps = car.add<car_lamps>();
        lamps.car = car.get<cb::TrafficCar>();
        lamps.look = &look;
        car.set_active(false);  // a template: only its copies drive
        spawner.carTemplates.emplace_back(&car);
    }
    return spawner_object;
}

// Everything created here is parented to the city's root, so the city must be built first. The
// lamp level only scales the light; at 0 the posts and lights are still created, with zero
// intensity.
void build_scenery(cb::World& w, const City& city, float street_lamps) {
    // The street's hum under everything, quietly.
    auto& hum = w.create("CityAmbience", city.root).add<cb::AudioSource>();
    hum.clip = "city_ambience";
    hum.loop = true;
    hum.play_on_wake = true;
    hum.volume = 0.3f;
    // One metre beyond the road's edge: 10 * 0.5 + 1 = 6 m from the centre line on both axes.
    const float kerb = city.plan.road_width * 0.5f + 1.0f;
    const float dim = 0.6f * street_lamps;
    // Starts and ends on the same value, so the cycle can repeat without a jump. At full lamps it
    // goes from 0.6 up to 1 and back to 0.6.
    const cb::Curve breath({{0, dim, 0, 0}, {0.5f, street_lamps, 0, 0}, {1, dim, 0, 0}});
    // Inner junctions only, leaving out the grid's outer edge. The default 4 by 4 plan gets 3 * 3
    // = 9 lamps.
    for (int c = 1; c < city.plan.columns; ++c)
        for (int r = 1; r < city.plan.rows; ++r) {
            cb::Object& lamp = w.create("StreetLamp", city.root);
            lamp.set_position(city.junction(c, r) + Vec3{kerb, 0, kerb});
            // The post's arm reaches toward the junction, where the lamp hangs.
            lamp.set_euler_angles({0, 225, 0});
            auto& post = lamp.add<cb::MeshRenderer>();
            post.shape = cb::MeshShape::cylinder;
            post.mesh = "lamp_post";
            cb::Object& bulb = w.create("LampLight", &lamp);
            bulb.set_local_position({0, 5.8f, 0.95f});
            auto& light = bulb.add<cb::Light>();
            light.color = {1, 0.9f, 0.7f, 1};
            light.range = 14;
            light.intensity = dim;
            auto& breathe = bulb.add<LightBehaviorAuto>();
            breathe.LightCurve = breath;
            // Gives scales of 4, 5 or 6. Neighbours along a road differ by one in c + r, so they
            // never share a scale and do not breathe in step.
            breathe.GraphScaleX = 4.0f + static_cast<float>((c + r) % 3);
            breathe.GraphScaleY = 1;
        }

    // Trees on the grass between the outer roads and the city's wall, a few benches among them
    // facing the road (models: assets/models).
    const std::array<const char*, 3> trees{"tree_round", "tree_pine", "tree_autumn"};
    const float reach = city.plan.road_width * 0.65f;  // beyond the outer roads' centre lines
    const Vec3 low = city.junction(0, 0) - Vec3{reach, 0, reach};
    const Vec3 high = city.junction(city.plan.columns, city.plan.rows) + Vec3{reach, 0, reach};
    constexpr float kTreeSpacing = 15;
    int planted = 0;
    // Trees take their model and turn from the running count, so the layout is the same on every
    // build. The eighth object after the first would turn 8 * 47 = 376, that is 16 degrees.
    // Benches keep the exact facing but are counted too, so moving one changes the trees after it.
    auto plant = [&](Vec3 at, float facing, bool bench) {
        cb::Object& o = w.create(bench ? "Bench" : "Tree", city.root);
        o.set_position(at);
        o.set_euler_angles({0, facing + (bench ? 0.0f : static_cast<float>(planted * 47 % 360)), 0});
        auto& look = o.add<cb::MeshRenderer>();
        look.shape = bench ? cb::MeshShape::box : cb::MeshShape::cylinder;
        look.mesh = bench ? "bench" : trees[static_cast<std::size_t>(planted) % trees.size()];
        ++planted;
    };
    // Starting half a step in keeps trees off the corners, where the two loops would otherwise
    // meet. By default x runs from -99 to 96, giving 14 places on each side.
    for (float x = low.x + kTreeSpacing * 0.5f; x < high.x; x += kTreeSpacing)
        for (const auto& [z, facing] : {std::pair{low.z, 0.0f}, std::pair{high.z, 180.0f}}) {
            // The quotient is always about a half above a whole number, so rounding errors cannot
            // shift the index. Places 2, 7 and 12 become benches.
            const bool bench = static_cast<int>((x - low.x) / kTreeSpacing) % 5 == 2;
            plant({x, 0, z}, facing, bench);
        }
    for (float z = low.z + kTreeSpacing * 0.5f; z < high.z; z += kTreeSpacing)
        for (const auto& [x, facing] : {std::pair{low.x, 90.0f}, std::pair{high.x, 270.0f}}) {
            const bool bench = static_cast<int>((z - low.z) / kTreeSpacing) % 5 == 2;
            plant({x, 0, z}, facing, bench);
        }

    cb::Object& board = w.create("Billboard", city.root);
    const float corner = city.plan.road_width * 0.5f + city.plan.pavement * 0.5f;  // on a pavement corner
    // The signs use fixed junctions, so the plan needs at least two columns and three rows to hold
    // them. Both stand on other corners than the lamps, which take the +X, +Z one.
    board.set_position(city.junction(2, 2) + Vec3{-corner, 7, corner});
    board.set_euler_angles({0, 45, 0});
    auto& face = board.add<cb::MeshRenderer>();
    face.size = {8, 4, 0.3f};
    face.material.main_texture = "stripes";
    board.add<Rotate_Material>().speed = 0.2f;

    cb::Object& sign = w.create("SpinningSign", city.root);
    sign.set_position(city.junction(1, 3) + Vec3{corner, 5, -corner});
    auto& sign_face = sign.add<cb::MeshRenderer>();
    sign_face.size = {3, 1.5f, 0.2f};
    sign_face.material.color = {0.95f, 0.3f, 0.2f, 1};
    sign.add<RotatorScript>().Speed = 45;
}

}  // namespace citybus::scenes
