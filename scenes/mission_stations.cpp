// The fuel stations: a forecourt beside the kerb lane of a road, with pumps and a canopy on the
// pavement. A bus that pulls over into it slowly is offered fuel for coins; driving on along the
// lane does not reach the trigger, so neither a passing bus nor one stuck behind traffic is
// stopped. The stations share the one fuel pop-up and the one pop-up that says the coins ran out.
#include <array>
#include <string>

#include "mission/FuelSystem.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/driving.h"
#include "scenes/interface.h"
#include "scenes/mission_parts.h"
#include "scenes/mission_scene.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes {

using cb::Vec3;
namespace colour = ui::colour;

namespace {

struct StationPlace {
    bool along_x;
    int column;
    int row;
};
constexpr std::array<StationPlace, 2> kStations{{{true, 3, 2}, {false, 1, 0}}};
constexpr float kStationAlong = 0.5f;
constexpr float kPullOver = 1.5f;      // metres from the lane's middle toward the kerb where the bus stands
constexpr float kTriggerReach = 1.5f;  // the trigger's middle, further toward the kerb
constexpr float kTriggerWidth = 2.0f;  // so the bus in its lane stays half a metre clear of it

struct FuelPopups {
    cb::Object* fuel = nullptr;
    cb::Object* insufficient = nullptr;
};

FuelPopups build_popups(cb::World& w, GamePlayController& mission) {
    FuelPopups p;
    cb::Object& fuel = ui::panel(w, "FuelPopup", nullptr, {{0, 40}, {520, 300}}, colour::panel, false);
    ui::text(w, "FuelPopupTitle", &fuel, {{0, 100}, {480, 50}}, "FUEL STATION", 40, colour::gold);
    ui::text(w, "FuelPopupText", &fuel, {{0, 40}, {480, 40}}, "Fill the tank? About 100 coins a litre.", 24);
    cb::Button& ok = ui::button(w, "FuelOkButton", &fuel, {{-120, -70}, {200, 64}}, "FILL UP", colour::go);
    ok.bind(mission, "Buy_Fuel");
    mission.FuelOkButton = &ok;
    // Cancel gives the bus back; the pop-up closes with it.
    cb::Button& cancel = ui::button(w, "FuelCancel", &fuel, {{120, -70}, {200, 64}}, "CANCEL", colour::quiet);
    cancel.bind(mission, "Fuel_Cancel");
    bind_switch(cancel, {}, {&fuel});
    p.fuel = &fuel;

    cb::Object& broke = ui::panel(w, "InsuffisientPopup", nullptr, {{0, 40}, {520, 260}}, colour::panel, false);
    ui::text(w, "InsuffisientTitle", &broke, {{0, 70}, {480, 50}}, "NOT ENOUGH COINS", 36, colour::stop);
    ui::text(w, "InsuffisientText", &broke, {{0, 15}, {480, 40}}, "Deliver passengers to earn more.", 24);
    bind_switch(ui::button(w, "InsuffisientOk", &broke, {{0, -70}, {200, 60}}, "OK"), {}, {&broke});
    p.insufficient = &broke;
    return p;
}

cb::Object& drawn(cb::World& w, const char* name, cb::Object* parent, Vec3 at, float heading, Vec3 size, cb::Color c) {
    cb::Object& o = w.create(name, parent);
    o.set_position(at);
    o.set_euler_angles({0, heading, 0});
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.size = size;
    mesh.material.color = c;
    return o;
}

}  // namespace

void build_fuel_stations(cb::World& w, const City& city, GamePlayController& mission) {
    const FuelPopups popups = build_popups(w, mission);
    for (std::size_t i = 0; i < kStations.size(); ++i) {
        const StationPlace& p = kStations[i];
        const std::size_t road =
            p.along_x ? road_along_x(city.plan, p.column, p.row) : road_along_z(city.plan, p.column, p.row);
        const KerbSpot s = city.kerb_spot(road, kStationAlong);
        const Vec3 kerb = s.kerb_side;

        // The forecourt stays when the station retires; its lit sign goes dark with it.
        cb::Object& look = w.create("FuelForecourt" + std::to_string(i), city.root);
        // The canopy and the pumps are models (assets/models) standing on the ground.
        drawn(w, "Canopy", &look, s.position + kerb * 3.0f, s.heading, {1, 1, 1}, cb::Color::white())
            .get<cb::MeshRenderer>()
            ->mesh = "fuel_canopy";
        for (const float ahead : {-4.0f, 0.0f, 4.0f}) {
            const Vec3 along{-kerb.z, 0, kerb.x};
            drawn(w, "Pump", &look, s.position + kerb * 4.2f + along * ahead, s.heading, {1, 1, 1}, cb::Color::white())
                .get<cb::MeshRenderer>()
                ->mesh = "fuel_pump";
        }
        const Vec3 bay = s.position + kerb * kPullOver;
        drawn(w, "BayPaint", &look, bay + Vec3{0, 0.05f, 0}, s.heading, {3.0f, 0.02f, 14.0f}, {0.85f, 0.3f, 0.15f, 1});

        cb::Object& station = w.create("FuelStation" + std::to_string(i));
        station.set_tag(kFuelStationTag);
        station.set_position(bay);
        station.set_euler_angles({0, s.heading, 0});
        auto& trigger = station.add<cb::BoxCollider>();
        trigger.trigger = true;
        trigger.size = {kTriggerWidth, 4.0f, 14.0f};
        trigger.center = {kTriggerReach, 2.0f, 0};  // local +X is the kerb side
        add_map_icon(w, station, "MapFuel", map_colour::fuel, 10);
        auto& fuel = station.add<FuelSystem>();
        fuel.FuelPopup = popups.fuel;
        fuel.InsuffisientPopup = popups.insufficient;
        drawn(w, "OpenSign", &station, s.position + kerb * 5.6f + Vec3{0, 4.0f, 0}, s.heading, {0.2f, 1.2f, 2.4f},
              {0.2f, 0.9f, 0.35f, 1});
    }
}

}  // namespace citybus::scenes
