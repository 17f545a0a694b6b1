#include "app/sim_commands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/sim_readings.h"

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/core/host_input.h"
#include "runtime/host/configured_device.h"
#include "runtime/net/remote_settings_service.h"

namespace citybus::app {

namespace {
long frames_for(double seconds, std::int64_t frame_us) {
    return std::lround(seconds * 1e6 / static_cast<double>(frame_us));
}

// The stop marker, station or point a script names.
cb::Object* find_target(cb::World& w, const std::string& target) {
    if (target == "pickup") return w.find_with_tag("FrontTrigger");
    if (target == "dropoff") return w.find_with_tag("OutTrigger");
    if (target == "fuel") return w.find_with_tag("FuelStation");
    return w.find(target);
}
// Traffic standing where the bus is put would start a collision (a penalty and a shove): every
// car within the bus's footprint, with a margin, is taken off the road first. Returns how many.
int clear_traffic_under(cb::World& w, const cb::Object& bus) {
    constexpr float kMargin = 1.5f;  // metres kept clear round the bus
    const auto* vehicle = bus.get<cb::VehicleController>();
    const cb::Vec3 size = vehicle ? vehicle->chassisSize : cb::Vec3{2.5f, 3, 11};
    int cleared = 0;
    for (cb::TrafficCar* car : w.find_components<cb::TrafficCar>()) {
        cb::Object& o = car->object();
        float reach = 2.5f;
        if (const auto* box = o.get<cb::BoxCollider>()) reach = 0.5f * std::max(box->size.x, box->size.z);
        const cb::Vec3 local = bus.inverse_transform_point(o.position());
        if (std::abs(local.x) > size.x * 0.5f + reach + kMargin || std::abs(local.z) > size.z * 0.5f + reach + kMargin)
            continue;
        o.set_active(false);  // out of the simulation before the next physics step
        w.destroy(o);
        ++cleared;
    }
    return cleared;
}

}  // namespace

void SimCommands::advance(long frames) {
    for (long i = 0; i < frames && !engine_.world().quit_requested(); ++i) engine_.frame();
}

bool SimCommands::run(const ScriptCommand& cmd, std::string& error) {
    cb::World& w = engine_.world();
    const auto& a = cmd.args;
    if (cmd.name == "wait") {
        advance(frames_for(std::stod(a[0]), engine_.frame_us()));
        return true;
    }
    if (cmd.name == "frames") {
        advance(std::stol(a[0]));
        return true;
    }
    if (cmd.name == "click") return click(a[0], error);
    if (cmd.name == "call") return call(cmd, error);
    if (cmd.name == "key" || cmd.name == "hold") {
        // Several keys held together are joined by '+' ("up+right").
        std::vector<cb::Key> keys;
        for (std::size_t start = 0;;) {
            const std::size_t plus = a[0].find('+', start);
            const std::string name = a[0].substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            auto key = cb::key_from_name(name);
            if (!key) {
                error = "no key named \"" + name + "\"";
                return false;
            }
            keys.push_back(*key);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        cb::HostInput input(w);
        if (cmd.name == "key") {
            for (cb::Key k : keys) input.tap(k);
            advance(1);
        } else {
            for (cb::Key k : keys) input.press(k);
            advance(std::max(1L, frames_for(std::stod(a[1]), engine_.frame_us())));
            for (cb::Key k : keys) input.release(k);
        }
        return true;
    }
    if (cmd.name == "set-remote") {
        engine_.remote().set(a[0], a[1]);
        return true;
    }
    if (cmd.name == "set-network") {
        auto kind = cb::runtime::parse_reachability(a[0]);
        if (!kind) {
            error = "network must be none, carrier or local";
            return false;
        }
        engine_.device().set_reachability(*kind);
        return true;
    }
    if (cmd.name == "ad-ready") {
        auto* ads = cb::runtime::find_test_ad_networks(w);
        auto network = cb::runtime::parse_ad_network(a[0]);
        auto kind = cb::runtime::parse_ad_kind(a[1]);
        if (!ads || !network || !kind) {
            error =
                !ads
                    ? "no test ad networks are attached"
                    : "network must be admob, engine, applovin or ironsource and kind interstitial, rewarded or banner";
            return false;
        }
        ads->set_ready(*network, *kind, a[2] == "true");
        return true;
    }
    if (cmd.name == "place-bus") return place_bus(a[0], error);
    if (cmd.name == "drive-to") return drive_to(a[0], error);
    if (cmd.name == "set-fuel") return set_fuel(std::stod(a[0]), error);
    if (cmd.name == "dump") {
        output_.state();
        return true;
    }
    if (cmd.name == "inspect") return inspect(a[0], error);
    error = "this build cannot run \"" + cmd.name + "\"";
    return false;
}

bool SimCommands::click(const std::string& name, std::string& error) {
    // The simulator's screen is the reference screen the interface is laid out on.
    cb::World& w = engine_.world();
    const cb::render::PressResult r = touch_.press_button(w, cb::render::Canvas(w.input().interface_size()), name);
    if (!r.clicked) {
        error = r.error;
        return false;
    }
    advance(1);
    return true;
}

bool SimCommands::call(const ScriptCommand& cmd, std::string& error) {
    cb::World& w = engine_.world();
    const std::string& target = cmd.args[0];
    const std::string& operation = cmd.args[1];
    cb::Component* found = nullptr;
    for (cb::Object* o : w.objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components())
            if (c->type_name() == target && c->active_and_enabled()) {
                found = c.get();
                break;
            }
        if (found) break;
    }
    if (!found)
        if (cb::Object* o = w.find(target); o && !o->components().empty())
            for (const auto& c : o->components())
                if (c->operations().find(operation)) {
                    found = c.get();
                    break;
                }
    if (!found) {
        error = "no active component or object \"" + target + "\" with the operation \"" + operation + "\"";
        return false;
    }
    const cb::Operation* op = found->operations().find(operation);
    if (!op) {
        error = std::string(found->type_name()) + " publishes no operation named \"" + operation + "\"";
        return false;
    }
    if (op->arg == cb::ArgKind::integer && cmd.args.size() < 3) {
        error = "\"" + operation + "\" takes an integer argument";
        return false;
    }
    cb::CallArgs args;
    if (cmd.args.size() == 3) args.integer = std::stoi(cmd.args[2]);
    args.sender = &found->object();
    op->run(*found, args);
    advance(1);
    return true;
}

bool SimCommands::place_bus(const std::string& target, std::string& error) {
    cb::World& w = engine_.world();
    cb::Object* bus = w.find_with_tag("Player");
    cb::Object* spot = find_target(w, target);
    if (!bus || !spot) {
        error = !bus ? "no active bus (tag \"Player\")" : "no target \"" + target + "\" in this scene";
        return false;
    }
    // At rest on the target's spot, facing its way.
    const cb::Vec3 p = spot->position();
    bus->set_position({p.x, bus->position().y, p.z});
    bus->set_rotation(cb::Quat::euler(0, spot->euler_angles().y, 0));
    if (auto* body = bus->get<cb::Rigidbody>()) {
        body->set_velocity({});
        body->set_angular_velocity({});
    }
    if (const int cleared = clear_traffic_under(w, *bus); cleared > 0)
        w.log().info("place-bus: " + std::to_string(cleared) + " traffic car(s) taken off the bus's spot");
    advance(1);
    return true;
}

bool SimCommands::inspect(const std::string& name, std::string& error) {
    // The active object of that name, else an inactive one (its flag then says so).
    const cb::Object* found = engine_.world().find(name);
    if (!found)
        for (const cb::Object* o : engine_.world().objects())
            if (o->name() == name) {
                found = o;
                break;
            }
    if (!found) {
        error = "no object named \"" + name + "\"";
        return false;
    }
    output_.line("object", object_reading(*found));
    return true;
}

bool SimCommands::drive_to(const std::string& target, std::string& error) {
    const auto kind = parse_drive_target(target);
    if (!kind) {
        error = "drive-to takes pickup, dropoff or fuel, not \"" + target + "\"";
        return false;
    }
    cb::World& w = engine_.world();
    const DriveResult r = citybus::app::drive_to(w, *kind, [&] {
        engine_.frame();
        return !w.quit_requested();
    });
    if (!r.arrived) error = r.error;
    return r.arrived;
}

bool SimCommands::set_fuel(double litres, std::string& error) {
    auto* vehicle = engine_.world().find_component<cb::VehicleController>();
    if (!vehicle) {
        error = "no driven bus in this scene";
        return false;
    }
    vehicle->fuelTank = static_cast<float>(litres);
    return true;
}

}  // namespace citybus::app
