// "FreeRoam": the selected bus on the city's roads against a three-minute countdown, with keys to
// collect, traffic, the chase camera, the driving controls, the minimap and a pause panel. The
// buses do not burn fuel and carry no mission parts.
#include <array>
#include <string>

#include "mission/FreeRoamController.h"
#include "platform/painter.h"
#include "platform/render.h"
#include "scenes/ad_layer.h"
#include "scenes/builders.h"
#include "scenes/buses.h"
#include "scenes/city.h"
#include "scenes/driving.h"
#include "scenes/free_roam_keys.h"
#include "scenes/free_roam_parts.h"
#include "scenes/interface.h"
#include "world/Example_Runtime.h"

namespace citybus::scenes {

namespace {

namespace colour = ui::colour;
using cb::Vec3;

constexpr float kCountdownSeconds = 180;
constexpr int kTrafficCars = 10;

// Where the bus may start: on the kerb lane of roads spread over the grid (road, fraction).
struct StartSpot {
    std::size_t road;
    float fraction;
};
constexpr std::array<StartSpot, 4> kStarts{{{1, 0.4f}, {12, 0.5f}, {27, 0.4f}, {34, 0.6f}}};
// Where the keys lie: on the roads, so that every one can be driven through.
constexpr std::array<StartSpot, 6> kKeys{{{3, 0.5f}, {9, 0.5f}, {16, 0.5f}, {22, 0.5f}, {30, 0.5f}, {38, 0.5f}}};

cb::Object& build_hud(cb::World& w, FreeRoamController& c) {
    cb::Object& hud = ui::element(w, "HUD", nullptr, ui::kFullScreen);
    cb::Object& top = ui::panel(w, "TopBar", &hud, {{0, -30}, {560, 56}, {0.5f, 1}}, colour::bar, true);
    c.timerText = &ui::text(w, "timerText", &top, {{-130, 0}, {260, 48}}, "Time: 03:00", 30);
    c.keyText = &ui::text(w, "keyText", &top, {{140, 0}, {240, 48}}, "Keys: 0/0", 30, colour::gold);
    ui::button(w, "Paus", &hud, {{60, -50}, {90, 70}, {0, 1}}, "II", colour::quiet, 32).bind(c, "Button_Click");
    build_minimap(w, &hud);

    cb::Object& pause = ui::panel(w, "pausPanel", nullptr, ui::kFullScreen, colour::backdrop, false);
    cb::Object& card = ui::panel(w, "PausCard", &pause, {{0, 0}, {520, 420}}, colour::panel, true);
    ui::text(w, "PausTitle", &card, {{0, 150}, {480, 60}}, "PAUSED", 48, colour::gold);
    ui::button(w, "Resume", &card, {{0, 60}, {320, 70}}, "RESUME", colour::go).bind(c, "Button_Click");
    ui::button(w, "Restart", &card, {{0, -30}, {320, 70}}, "RESTART").bind(c, "Button_Click");
    ui::button(w, "Home", &card, {{0, -120}, {320, 70}}, "HOME", colour::stop).bind(c, "Button_Click");
    c.pausPanel = &pause;
    return hud;
}

// The mesh-painting example: while P is held, cones and shrubs are scattered where the pointer
// points. The two templates stay hidden; the painter places copies of them.
void build_painting_example(cb::World& w) {
    cb::Object& painter = w.create("MeshPaintingExample");
    painter.set_active(false);  // filled before it starts
    painter.add<cb::MeshPainter>();
    auto& example = painter.add<Example_Runtime>();
    struct Look {
        const char* name;
        cb::MeshShape shape;
        Vec3 size;
        cb::Color colour;
    };
    const std::array<Look, 2> looks{
        {{"PaintedCone", cb::MeshShape::cylinder, {0.5f, 1.0f, 0.5f}, {1.0f, 0.45f, 0.05f, 1}},
         {"PaintedShrub", cb::MeshShape::box, {1.2f, 1.0f, 1.2f}, {0.20f, 0.55f, 0.20f, 1}}}};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        cb::Object& mesh = w.create(looks[i].name, &painter);
        mesh.set_active(false);
        auto& look = mesh.add<cb::MeshRenderer>();
        look.shape = looks[i].shape;
        look.size = looks[i].size;
        look.material.color = looks[i].colour;
        example.exampleCubes[i] = &mesh;
    }
    painter.set_active(true);
}

}  // namespace

void build_free_roam(cb::World& w) {
    build_ad_object(w);
    // The controller comes first so that it has placed and shown the bus by the time the parts
    // that look for the bus by its tag start.
    cb::Object& controller_object = w.create("FreeRoamController");
    auto& controller = controller_object.add<FreeRoamController>();
    controller.freemode_timer = kCountdownSeconds;

    build_sun(w);
    const City city = build_city(w);
    for (std::size_t i = 0; i < kBuses.size(); ++i) {
        BusWiring wiring;  // no mission: no fuel burn, no stop markers, no collision watcher
        controller.cars.emplace_back(&build_drivable_bus(w, kBuses[i].title, kBuses[i], kBusTraits[i], wiring));
    }
    cb::Object& poses = w.create("StartPoses");
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
        const KerbSpot spot = city.kerb_spot(kStarts[i].road, kStarts[i].fraction);
        cb::Object& pose = w.create("revive_Position_" + std::to_string(i), &poses);
        pose.set_position(spot.position);
        pose.set_euler_angles({0, spot.heading, 0});
        controller.revive_Position.emplace_back(&pose);
    }

    // The keys start uncollected with every entry into the scene.
    FreeRoamController::keys = 0;
    cb::Object& keys = w.create("Keys");
    for (const StartSpot& k : kKeys) build_key(w, &keys, city.kerb_spot(k.road, k.fraction).position);
    controller.totalkeys = static_cast<std::int32_t>(kKeys.size());

    const DrivingControls controls = build_driving_controls(w);
    build_chase_camera(w, controls.root);
    build_rescue(w, city, &build_hud(w, controller));
    cb::Object& traffic = build_traffic(w, city, kTrafficCars, city.junction(2, 2));
    traffic.add<ride_on_player>();
    build_scenery(w, city);
    build_painting_example(w);
}

}  // namespace citybus::scenes
