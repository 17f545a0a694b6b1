// "DemoCity": the driving sandbox. The selected bus on the city with its traffic, no clock, no
// passengers and no fuel to burn; a pause panel leads back to "MainMenu".
#include <string>

#include "platform/physics.h"
#include "platform/prefs.h"
#include "scenes/builders.h"
#include "scenes/buses.h"
#include "scenes/city.h"
#include "scenes/driving.h"
#include "scenes/free_roam_parts.h"
#include "scenes/interface.h"
#include "scenes/sandbox_drive.h"

namespace citybus::scenes {

namespace colour = ui::colour;

// The drive component is created first because the later steps fill in its fields (the buses, the
// start pose, the pause panel) and bind the buttons to it. Each button names its operation by a
// string, so "Pause", "Resume" and "Home" must stay the names that sandbox_drive publishes.
void build_sandbox(cb::World& w) {
    auto& drive = w.create("SandboxDrive").add<sandbox_drive>();
    build_sun(w);
    const City city = build_city(w);
    // One index picks both the bus and its traits, so kBuses and kBusTraits must keep the same
    // order and length. The list in drive.buses follows that order too.
    for (std::size_t i = 0; i < kBuses.size(); ++i)
        drive.buses.emplace_back(&build_drivable_bus(w, kBuses[i].title, kBuses[i], kBusTraits[i], {}));
    const KerbSpot start = city.kerb_spot(road_along_x(city.plan, 1, 2), 0.3f);
    // The start pose is held by an object of its own, which carries the kerb spot's position and a
    // turn about the y axis only.
    cb::Object& pose = w.create("SandboxStart");
    pose.set_position(start.position);
    pose.set_euler_angles({0, start.heading, 0});
    drive.start = &pose;

    const DrivingControls controls = build_driving_controls(w);
    build_chase_camera(w, controls.root);
    cb::Object& hud = ui::element(w, "HUD", nullptr, ui::kFullScreen);
    cb::Object& title = ui::panel(w, "SandboxBar", &hud, {{0, -50}, {420, 56}, {0.5f, 1}}, colour::bar, true);
    ui::text(w, "SandboxTitle", &title, {{0, 0}, {400, 50}}, "CITY SANDBOX", 30, colour::gold);
    ui::button(w, "Paus", &hud, {{60, -50}, {90, 70}, {0, 1}}, "II", colour::quiet, 32).bind(drive, "Pause");
    build_minimap(w, &hud);
    build_rescue(w, city, &hud);

    // A root of its own, not a child of the HUD, so the two can be switched separately.
    cb::Object& pause = ui::panel(w, "pausPanel", nullptr, ui::kFullScreen, colour::backdrop, false);
    cb::Object& card = ui::panel(w, "PausCard", &pause, {{0, 0}, {520, 340}}, colour::panel, true);
    ui::text(w, "PausTitle", &card, {{0, 110}, {480, 60}}, "PAUSED", 48, colour::gold);
    ui::button(w, "Resume", &card, {{0, 20}, {320, 70}}, "RESUME", colour::go).bind(drive, "Resume");
    ui::button(w, "Home", &card, {{0, -70}, {320, 70}}, "HOME", colour::stop).bind(drive, "Home");
    drive.pausPanel = &pause;

    cb::Object& traffic = build_traffic(w, city, 12, city.junction(2, 2));
    traffic.add<ride_on_player>();
    build_scenery(w, city);
}

}  // namespace citybus::scenes
