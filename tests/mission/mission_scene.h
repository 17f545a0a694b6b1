// A small mission scene built in code for the mission controller, fuel and bus-extra tests: two
// buses, three fixed levels, pick-up and drop-off points, the panels, texts, gauges, control
// highlights and panel buttons the controller needs, and a pick-up group for the passenger count.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdsLoader.h"
#include "menu/Menu_Manager.h"
#include "mission/FuelSystem.h"
#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "support/harness.h"
#include "support/interface_fixture.h"

namespace mission_test {

struct MissionSceneOptions {
    int buses = 2;
    int levels = 3;
    int pick_points = 2;
    int drop_points = 2;
    int spawn_points = 3;
    int hovers = 4;
    int stations = 0;        // fuel stations, each a trigger box with its own pop-up
    float fuel_tank = 45;    // litres at the start, of 62
    bool burn_fuel = false;  // the consumption switch of the buses
    bool passenger_group = true;
    bool ad_layer = false;  // the surviving ad object with its AdsLoader
    bool ground = false;    // a road under the spawn points, with station 0 over spawn point 0
};

// Names of the objects in the scene.
inline std::string bus_name(int i) { return "Bus" + std::to_string(i); }
inline std::string station_name(int i) { return "Station" + std::to_string(i); }

inline cb::Object& text_object(cb::World& w, const std::string& name, cb::Ref<cb::Text>& field,
                               std::string initial = {}) {
    cb::Object& o = w.create(name);
    auto& t = o.add<cb::Text>();
    t.text = std::move(initial);
    field = &t;
    return o;
}

inline cb::Object& panel(cb::World& w, const std::string& name, cb::Ref<cb::Object>& field) {
    cb::Object& o = w.create(name);
    o.set_active(false);
    field = &o;
    return o;
}

// Registers "Scene_01" (the mission) and a stand-in for "MainMenu".
inline void register_mission_scene(cb::World& world, MissionSceneOptions o = {}) {
    world.register_scene("MainMenu", [](cb::World& w) { w.create("MenuStandIn"); });
    world.register_scene("Scene_01", [o](cb::World& w) {
        cb::Object& root = w.create("GamePlayController");
        auto& c = root.add<GamePlayController>();
        for (int i = 0; i < o.buses; ++i) {
            cb::Object& bus = w.create(bus_name(i));
            bus.set_tag("Player");
            bus.add<cb::Rigidbody>().kinematic = true;
            bus.add<cb::BoxCollider>();
            auto& v = bus.add<cb::VehicleController>();
            v.fuelConsumption = o.burn_fuel;
            v.fuelTank = o.fuel_tank;
            cb::Object& body = w.create(bus_name(i) + "Body", &bus);
            body.set_tag("Bus");
            body.add<cb::BoxCollider>();
            bus.set_active(false);
            c.Buses.emplace_back(&bus);
        }
        for (int i = 0; i < o.levels; ++i) {
            cb::Object& l = w.create("Level" + std::to_string(i));
            l.set_active(false);
            c.Levels.emplace_back(&l);
        }
        for (int i = 0; i < o.pick_points; ++i) {
            cb::Object& p = w.create("Pick" + std::to_string(i));
            p.set_active(false);
            c.PickPoint.emplace_back(&p);
        }
        for (int i = 0; i < o.drop_points; ++i) {
            cb::Object& d = w.create("Drop" + std::to_string(i));
            d.set_active(false);
            c.DropPoint.emplace_back(&d);
        }
        for (int i = 0; i < o.spawn_points; ++i) {
            cb::Object& s = w.create("Spawn" + std::to_string(i));
            s.set_position({10.0f * static_cast<float>(i + 1), 0, 5});
            s.set_rotation(cb::Quat::euler(0, 30.0f * static_cast<float>(i + 1), 0));
            c.spawnPoint.emplace_back(&s);
        }
        c.TrafficSpawner = &w.create("TrafficSpawner");
        c.RouteAgent = &w.create("RouteAgent");
        panel(w, "CompletePanel", c.CompletePanel);
        panel(w, "failPanel", c.failPanel);
        panel(w, "pausPanel", c.pausPanel);
        panel(w, "revivePanel", c.revivePanel);
        panel(w, "TotalTextPanel", c.TotalTextPanel);
        text_object(w, "timerText", c.timerText, "00:00");
        text_object(w, "TotalPassenger", c.TotalPassenger);
        text_object(w, "coinstxt", c.coinstxt);
        text_object(w, "Timetxt_WinPanel", c.Timetxt_WinPanel);
        text_object(w, "PalentyText", c.PalentyText);
        text_object(w, "TotalCoins_winpanel", c.TotalCoins_winpanel);
        text_object(w, "TotalCoinsText_Topbar", c.TotalCoinsText_Topbar);
        for (int i = 0; i < o.hovers; ++i)
            c.Control_Hover.emplace_back(&w.create("Hover" + std::to_string(i)).add<cb::Image>());
        c.BGmusic = &w.create("BGmusic").add<cb::AudioSource>();
        c.LevelCompleteSound = &w.create("LevelCompleteSound").add<cb::AudioSource>();
        c.FuelBar = &w.create("FuelBar").add<cb::Image>();
        c.hudFuelBar = &w.create("hudFuelBar").add<cb::Image>();
        c.FuelOkButton = cb::test::add_button(w, "FuelOkButton").get<cb::Button>();
        for (const char* name : {"Paus", "Resume", "Restart", "Home", "Next", "Cancel", "Revive", "Other"})
            cb::test::add_button(w, name).get<cb::Button>()->bind(c, "Button_Click");
        w.create("MobileControls").add<cb::MobileControls>();
        if (o.passenger_group) w.create("PickGroup").add<PassengerController>();
        if (o.ad_layer) w.create("Ads").add<AdsLoader>();
        if (o.ground) {
            cb::Object& road = w.create("Road");
            road.set_position({0, -0.5f, 0});
            road.add<cb::BoxCollider>().size = {400, 1, 400};
        }
        for (int i = 0; i < o.stations; ++i) {
            cb::Object& st = w.create(station_name(i));
            auto& trigger = st.add<cb::BoxCollider>();
            trigger.trigger = true;
            if (o.ground && i == 0) {
                st.set_position({10, 1, 5});
                trigger.size = {20, 6, 24};
            } else {
                st.set_position({-100.0f * static_cast<float>(i + 1), 1, -100});
            }
            auto& f = st.add<FuelSystem>();
            f.FuelPopup = &w.create("FuelPopup" + std::to_string(i));
            f.FuelPopup->set_active(false);
            f.InsuffisientPopup = &w.create("InsuffisientPopup" + std::to_string(i));
            f.InsuffisientPopup->set_active(false);
        }
    });
}

// The running mission's parts.
inline GamePlayController& mission() {
    GamePlayController* c = GamePlayController::instance.get();
    if (!c) throw std::runtime_error("no mission controller registered");
    return *c;
}
inline cb::Object& object(cb::World& w, std::string_view name) {
    for (cb::Object* o : w.objects())
        if (o->name() == name) return *o;
    throw std::runtime_error("no object named " + std::string(name));
}
inline cb::VehicleController& vehicle(cb::World& w, int bus) {
    return *object(w, bus_name(bus)).get<cb::VehicleController>();
}

// How far apart two objects stand on the ground plane. Placement checks use it because the
// physics lets a placed bus drop a little under gravity in the frame it is placed.
inline float ground_distance(const cb::Object& a, const cb::Object& b) {
    const cb::Vec3 d = a.position() - b.position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// Loads the mission scene and runs the frame in which its components start.
inline void start_mission(cb::test::Harness& h) {
    h.load("Scene_01");
    h.frames(1);
}

}  // namespace mission_test
