// "Scene_01": the mission. The mission controller is made first, so that its start (which picks
// the level, places the bus and shows the level's points) runs before the starts of the parts
// that look for the bus.
#include "scenes/mission_scene.h"

#include <string>

#include "mission/GamePlayController.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/ui.h"
#include "promo/MyAnalytics.h"
#include "scenes/ad_layer.h"
#include "scenes/builders.h"
#include "scenes/buses.h"
#include "scenes/city.h"
#include "scenes/driving.h"
#include "scenes/first_run_hints.h"
#include "scenes/mission_events.h"
#include "scenes/mission_parts.h"
#include "scenes/mission_wiring.h"
#include "world/AgentPath.h"
#include "world/NavigationDebugger.h"
#include "world/RayCastControllerScript.h"

namespace citybus::scenes {

namespace {

// The route guide: an agent dragged along with the bus and asked for the way to the drop-off
// point, and the line that draws its path over the roads (seen on the minimap as well).
cb::Object& build_route_guide(cb::World& w) {
    cb::Object& guide = w.create("RouteAgent");
    auto& agent = guide.add<cb::NavAgent>();
    agent.speed = 0;
    agent.radius = 0.5f;
    guide.add<AgentPath>().DestinationPointTag = kDropOffTag;
    cb::Object& line = w.create("GuideLine");
    auto& drawing = line.add<cb::LineRenderer>();
    drawing.width = 1.6f;
    drawing.color = {0.2f, 0.75f, 1.0f, 0.9f};
    line.add<NavigationDebugger>().agenttoDebug = &agent;
    // The same way, wide and over the roofs, for the minimap.
    cb::Object& map_line = w.create("MapRoute");
    auto& map_drawing = map_line.add<cb::LineRenderer>();
    map_drawing.width = 5;
    map_drawing.color = map_colour::route;
    map_drawing.layer = kMapLayer;
    map_drawing.set_enabled(false);
    auto& copy = map_line.add<map_route>();
    copy.source = &drawing;
    copy.line = &map_drawing;
    return guide;
}

// The way the route goes from the bus, for the dashboard's direction lamps.
cb::Object& build_route_heading(cb::World& w, cb::Object& guide) {
    cb::Object& heading = w.create("RouteHeading");
    auto& agent = heading.add<cb::NavAgent>();  // plans the way to the pick-up before the guide is on
    agent.speed = 0;
    agent.radius = 0.5f;
    agent.update_position = false;
    agent.update_rotation = false;
    heading.add<route_heading>().guide = guide.get<cb::NavAgent>();
    return heading;
}

// The arrival detector, awake from the scene's wake and riding the driven bus once it is picked:
// it looks straight down from inside the body (the body's own collider holds the ray's origin
// and is passed over, so the ray finds the stop marker under the bus).
void build_arrival_sensor(cb::World& w, GamePlayController& mission, const MissionHud& hud) {
    cb::Object& sensor = w.create("ArrivalSensor");
    auto& detector = sensor.add<RayCastControllerScript>();
    detector.pickbarPanel = hud.progress_panel;
    detector.pickbar = hud.progress_bar;
    auto& ride = sensor.add<ride_driven_bus>();
    ride.detector = &detector;
    ride.mount = {0, 1.5f, 0};
    for (const auto& bus : mission.Buses) {
        ride.buses.push_back(bus);
        cb::Object* door = bus ? bus->find_child("PassengerDoor") : nullptr;
        ride.doors.emplace_back(door ? door->get<cb::Animator>() : nullptr);
    }
}

cb::AudioSource& sound(cb::World& w, const char* name, const char* clip, bool loop) {
    auto& s = w.create(name).add<cb::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
}

}  // namespace

GamePlayController& build_mission(cb::World& w, const MissionOptions& options) {
    auto& mission = w.create("GamePlayController").add<GamePlayController>();
    build_ad_object(w);

    build_sun(w);
    const City city = build_city(w);
    build_scenery(w, city);

    const DrivingControls controls = build_driving_controls(w);
    const MissionHud hud = build_mission_hud(w, mission);
    build_minimap(w, hud.root, MapLegend::mission);
    build_first_run_hints(w, hud.root);
    build_rescue(w, city, hud.root);
    build_chase_camera(w, controls.root);

    cb::Object& guide = build_route_guide(w);
    mission.RouteAgent = &guide;

    BusWiring wiring;
    wiring.mission = true;
    wiring.direction_target = &build_route_heading(w, guide);
    for (std::size_t i = 0; i < kBuses.size(); ++i)
        mission.Buses.emplace_back(&build_drivable_bus(w, "Bus" + std::to_string(i), kBuses[i], kBusTraits[i], wiring));
    build_arrival_sensor(w, mission, hud);

    build_mission_points(w, city, mission, options.layout ? *options.layout : mission_layout());
    mission.TrafficSpawner = &build_traffic(w, city, options.traffic_cars, {});

    build_mission_panels(w, mission, *hud.readout);
    // The outcome events go through the scene's own analytics component.
    cb::Object& analytics = w.create("MyAnalytics");
    analytics.add<MyAnalytics>();
    auto& outcome = analytics.add<mission_outcome_events>();
    outcome.complete_panel = mission.CompletePanel.get();
    outcome.fail_panel = mission.failPanel.get();
    build_fuel_stations(w, city, mission);

    mission.BGmusic = &sound(w, "BGmusic", "background_music", true);
    mission.LevelCompleteSound = &sound(w, "LevelCompleteSound", "level_complete", false);
    return mission;
}

void build_mission(cb::World& w) { (void)build_mission(w, MissionOptions{}); }

}  // namespace citybus::scenes
