// Traffic flow in the mission scene: MINUTES of simulated time (default 10) with CARS traffic cars
// (default 40) around the bus, which stands at the first level's stop while its passengers board
// and then stays there, its terminal gate open. Prints the share of car-seconds spent stopped
// (below 1 km/h), the longest single stop, how many stops lasted longer than 10 s, and the share
// of car-seconds and the longest stop spent standing inside a junction (where a car blocks the
// cross traffic) and in the path of a terminal gate's swinging leaves.
// usage: traffic_flow [CARS [MINUTES [SEED]]]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/traffic.h"
#include "runtime/engine/engine.h"
#include "scenes/mission_scene.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    const int cars = argc > 1 ? std::atoi(argv[1]) : 40;
    const double minutes = argc > 2 ? std::atof(argv[2]) : 10;
    const auto seed = argc > 3 ? static_cast<std::uint64_t>(std::atoll(argv[3])) : 1u;
    const auto dir = std::filesystem::temp_directory_path() / ("traffic_flow_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        cb::runtime::EngineOptions options;
        options.data_dir = dir;
        options.seed = seed;
        cb::runtime::Engine engine(options);
        cb::World& w = engine.world();
        citybus::scenes::register_all(w);
        w.register_scene("BusyMission", [cars](cb::World& world) {
            (void)citybus::scenes::build_mission(world, {.traffic_cars = cars});
        });
        w.load_scene("BusyMission");
        engine.frames(2);

        // The bus on the pick-up marker, at rest, facing its way.
        cb::Object* bus = w.find_with_tag("Player");
        const cb::Object* stop = w.find_with_tag("FrontTrigger");
        if (!bus || !stop) {
            std::fprintf(stderr, "traffic_flow: no bus or no stop in the mission scene\n");
            return 1;
        }
        bus->set_position({stop->position().x, bus->position().y, stop->position().z});
        bus->set_rotation(cb::Quat::euler(0, stop->euler_angles().y, 0));
        if (auto* body = bus->get<cb::Rigidbody>()) {
            body->set_velocity({});
            body->set_angular_velocity({});
        }

        const double dt = 1.0 / 60;
        const int frames = static_cast<int>(minutes * 60 * 60);
        double car_seconds = 0, stopped_seconds = 0, longest = 0;
        double junction_seconds = 0, longest_in_junction = 0;
        int long_stops = 0;
        const cb::LaneGraph* graph = w.find_component<cb::LaneGraph>();
        std::map<std::uint64_t, double> in_junction_for;  // by object id: seconds stood inside a junction
        // Where the terminal gates' leaves swing: 2.7 m either side of the gate's middle, from the
        // gate's line to 3 m ahead of it, in the gate's own space.
        std::vector<const cb::Object*> gates;
        for (const cb::Object* o : w.objects())
            if (o->name() == "OpeningGate" && o->active_in_hierarchy()) gates.push_back(o);
        const auto in_gate_path = [&gates](cb::Vec3 p) {
            for (const cb::Object* g : gates) {
                const cb::Vec3 local = g->rotation().inverse() * (p - g->position());
                if (std::abs(local.x) <= 2.7f && local.z >= -0.6f && local.z <= 3.0f) return true;
            }
            return false;
        };
        double gate_seconds = 0, longest_in_gate = 0;
        std::map<std::uint64_t, double> in_gate_for;
        std::map<std::uint64_t, double> stopped_for;  // by object id: seconds of the stop under way
        for (int f = 0; f < frames; ++f) {
            engine.frame();
            std::map<std::uint64_t, double> now;
            std::map<std::uint64_t, double> now_in_junction;
            std::map<std::uint64_t, double> now_in_gate;
            for (const cb::TrafficCar* car : w.find_components<cb::TrafficCar>()) {
                const std::uint64_t id = car->object().id();
                car_seconds += dt;
                if (car->speed_kmh() >= 1) {
                    if (stopped_for.count(id) && stopped_for[id] > 10) ++long_stops;
                    continue;
                }
                stopped_seconds += dt;
                const cb::Object& o = car->object();
                const cb::Vec3 ahead = o.forward() * 2.2f;
                if (in_gate_path(o.position()) || in_gate_path(o.position() + ahead) ||
                    in_gate_path(o.position() - ahead)) {
                    gate_seconds += dt;
                    const double g = (in_gate_for.count(id) ? in_gate_for[id] : 0) + dt;
                    now_in_gate[id] = g;
                    longest_in_gate = std::max(longest_in_gate, g);
                }
                if (graph && car->lane >= 0 && static_cast<std::size_t>(car->lane) < graph->lanes.size() &&
                    graph->lanes[static_cast<std::size_t>(car->lane)].junction >= 0) {
                    junction_seconds += dt;
                    const double j = (in_junction_for.count(id) ? in_junction_for[id] : 0) + dt;
                    now_in_junction[id] = j;
                    longest_in_junction = std::max(longest_in_junction, j);
                }
                const double s = (stopped_for.count(id) ? stopped_for[id] : 0) + dt;
                now[id] = s;
                longest = std::max(longest, s);
            }
            stopped_for = std::move(now);
            in_junction_for = std::move(now_in_junction);
            in_gate_for = std::move(now_in_gate);
        }
        for (const auto& [id, s] : stopped_for)
            if (s > 10) ++long_stops;
        std::printf(
            "%d cars, %.0f simulated minutes, seed %llu: %.0f car-seconds, %.1f%% of them stopped; "
            "longest stop %.1f s; %d stops longer than 10 s; %.1f%% stopped inside a junction, longest %.1f s; "
            "%.2f%% stopped in a gate's path, longest %.1f s\n",
            cars, minutes, static_cast<unsigned long long>(seed), car_seconds,
            car_seconds > 0 ? 100 * stopped_seconds / car_seconds : 0.0, longest, long_stops,
            car_seconds > 0 ? 100 * junction_seconds / car_seconds : 0.0, longest_in_junction,
            car_seconds > 0 ? 100 * gate_seconds / car_seconds : 0.0, longest_in_gate);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
