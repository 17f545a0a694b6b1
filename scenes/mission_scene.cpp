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
#include "scenes/mission_events.h"
#include "scenes/mission_parts.h"
#include "world/AgentPath.h"
#include "world/NavigationDebugger.h"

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
    return guide;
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
    build_minimap(w, hud.root);
    build_rescue(w, city, hud.root);
    build_chase_camera(w, controls.root);

    cb::Object& guide = build_route_guide(w);
    mission.RouteAgent = &guide;

    BusWiring wiring;
    wiring.mission = true;
    wiring.progress_panel = hud.progress_panel;
    wiring.progress_bar = hud.progress_bar;
    wiring.direction_target = &guide;
    for (std::size_t i = 0; i < kBuses.size(); ++i)
        mission.Buses.emplace_back(&build_drivable_bus(w, "Bus" + std::to_string(i), kBuses[i], kBusSpecs[i], wiring));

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
