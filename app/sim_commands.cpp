/*
 * Carries out the script's commands on the running engine. `run` finds a command's place in the
 * shared table and calls the member bound to that place, in an array built while compiling. The
 * members change the world, the device or the input, and those whose effect needs game time then
 * run frames, through `advance` or, for drive-to, a callback. A member that fails fills `error`
 * and returns false. Arguments are read without further checks of count or number format, so
 * commands must already fit the shapes in the table.
 */
#include "app/sim_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
// Rounds to the nearest whole frame. With frames of 16667 microseconds, 2 seconds is 119.998 and
// gives 120 frames, while 0.005 seconds is 0.3 and gives none.
long frames_for(double seconds, std::int64_t frame_us) {
    return std::lround(seconds * 1e6 / static_cast<double>(frame_us));
}

// The stop marker, station or point a script names.
cb::Object* find_target(cb::World& w, const std::string& target) {
    // These three words are matched before names, so an object that is itself called "fuel" cannot
    // be reached here. They stand for tags, which lets a script work without knowing the object's
    // name in the scene.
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
        // Half the longer horizontal side of the car's box is used in both directions, so the
        // car's own heading need not be worked out. It errs towards clearing a little more.
        if (const auto* box = o.get<cb::BoxCollider>()) reach = 0.5f * std::max(box->size.x, box->size.z);
        // In the bus's own frame x runs across it and z along it, so one test serves every
        // heading. The bus must already stand in its new place. For a bus of 2.5 by 11 and a car
        // of 2 by 4, the reach is 2 and the limits are 1.25 + 2 + 1.5 = 4.75 across and 5.5 + 2 +
        // 1.5 = 9 along. Height is not compared.
        const cb::Vec3 local = bus.inverse_transform_point(o.position());
        if (std::abs(local.x) > size.x * 0.5f + reach + kMargin || std::abs(local.z) > size.z * 0.5f + reach + kMargin)
            continue;
        o.set_active(false);  // out of the simulation before the next physics step
        w.destroy(o);
        ++cleared;
    }
    return cleared;
}

// The keys a script names, several held together joined by '+' ("up+right").
std::optional<std::vector<cb::Key>> keys_named(const std::string& names, std::string& error) {
    // Splits at each '+'. For "up+right" the first pass takes "up" and moves `start` to 3, and the
    // second finds no further '+', takes "right" and returns both. One unknown name refuses the
    // whole list, so the callers press nothing until all names are resolved.
    std::vector<cb::Key> keys;
    for (std::size_t start = 0;;) {
        const std::size_t plus = names.find('+', start);
        const std::string name = names.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        auto key = cb::key_from_name(name);
        if (!key) {
            error = "no key named \"" + name + "\"";
            return std::nullopt;
        }
        keys.push_back(*key);
        if (plus == std::string::npos) return keys;
        start = plus + 1;
    }
}

}  // namespace

void SimCommands::advance(long frames) {
    // The quit flag is read before each frame, so a game that has quit gets no further frame. A
    // count of zero or less does nothing.
    for (long i = 0; i < frames && !engine_.world().quit_requested(); ++i) engine_.frame();
}

// Binds each command of the table to its member by name; a name the table does not hold, one
// bound twice or one left without a member stops the compile here.
constexpr SimCommands::Handlers SimCommands::handlers() {
    constexpr std::pair<std::string_view, Handler> kBound[] = {
        {"wait", &SimCommands::wait},
        {"frames", &SimCommands::frames},
        {"click", &SimCommands::click},
        {"call", &SimCommands::call},
        {"key", &SimCommands::key},
        {"hold", &SimCommands::hold},
        {"drive-to", &SimCommands::drive_to},
        {"place-bus", &SimCommands::place_bus},
        {"set-remote", &SimCommands::set_remote},
        {"set-network", &SimCommands::set_network},
        {"ad-ready", &SimCommands::ad_ready},
        {"set-fuel", &SimCommands::set_fuel},
        {"dump", &SimCommands::dump},
        {"inspect", &SimCommands::inspect},
    };
    // Which places are bound is kept apart: the sanitizers' builds cannot compare pointers to
    // members while compiling.
    Handlers out{};
    std::array<bool, kSimCommandCount> bound{};
    for (const auto& [name, handler] : kBound) {
        const std::optional<std::size_t> place = find_sim_command(name);
        // A throw reached during constant evaluation is not a constant expression, so the
        // `constexpr` array in `run` then fails to compile. Nothing is thrown at run time.
        if (!place || bound[*place]) throw std::logic_error("a command bound twice, or one the table does not hold");
        bound[*place] = true;
        // Handlers are stored by the table's order, not by the order of this list, so the two
        // lists may be ordered differently.
        out[*place] = handler;
    }
    if (std::ranges::count(bound, true) != static_cast<std::ptrdiff_t>(kSimCommandCount))
        throw std::logic_error("a command of the table without a handler");
    return out;
}

bool SimCommands::run(const ScriptCommand& cmd, std::string& error) {
    // Built from `handlers()` at compile time, so a run costs only the name lookup and one indexed
    // call.
    static constexpr Handlers kHandlers = handlers();
    const std::optional<std::size_t> place = find_sim_command(cmd.name);
    if (!place) {
        error = "this build cannot run \"" + cmd.name + "\"";
        return false;
    }
    // The same index serves the table and the handler array, which holds because both have
    // kSimCommandCount places.
    return (this->*kHandlers[*place])(cmd, error);
}

bool SimCommands::wait(const ScriptCommand& cmd, std::string& /*error*/) {
    // Relies on the table's `amount` shape, since std::stod throws on text that is not a number. A
    // wait shorter than half a frame runs no frame at all.
    advance(frames_for(std::stod(cmd.args[0]), engine_.frame_us()));
    return true;
}

bool SimCommands::frames(const ScriptCommand& cmd, std::string& /*error*/) {
    advance(std::stol(cmd.args[0]));
    return true;
}

bool SimCommands::key(const ScriptCommand& cmd, std::string& error) {
    const std::optional<std::vector<cb::Key>> keys = keys_named(cmd.args[0], error);
    if (!keys) return false;
    cb::HostInput input(engine_.world());
    // All the keys are tapped before the single frame, so the game meets them together in that
    // frame.
    for (cb::Key k : *keys) input.tap(k);
    advance(1);
    return true;
}

bool SimCommands::hold(const ScriptCommand& cmd, std::string& error) {
    const std::optional<std::vector<cb::Key>> keys = keys_named(cmd.args[0], error);
    if (!keys) return false;
    cb::HostInput input(engine_.world());
    for (cb::Key k : *keys) input.press(k);
    // At least one frame runs even for a hold of 0 seconds, otherwise the keys would be released
    // before the game had a frame in which to see them.
    advance(std::max(1L, frames_for(std::stod(cmd.args[1]), engine_.frame_us())));
    // Released even when the game quit part way through. No frame follows here, so the next
    // command that advances is the first to run with the keys up.
    for (cb::Key k : *keys) input.release(k);
    return true;
}

bool SimCommands::set_remote(const ScriptCommand& cmd, std::string& /*error*/) {
    // Only sets the value; no frame runs, so several settings can be made at the same simulated
    // moment.
    engine_.remote().set(cmd.args[0], cmd.args[1]);
    return true;
}

bool SimCommands::set_network(const ScriptCommand& cmd, std::string& error) {
    // The name is parsed before the device is touched, so an unknown one leaves the reachability
    // as it was.
    auto kind = cb::runtime::parse_reachability(cmd.args[0]);
    if (!kind) {
        error = "network must be none, carrier or local";
        return false;
    }
    engine_.device().set_reachability(*kind);
    return true;
}

bool SimCommands::ad_ready(const ScriptCommand& cmd, std::string& error) {
    const auto& a = cmd.args;
    auto* ads = cb::runtime::find_ad_network_hub(engine_.world());
    auto network = cb::runtime::parse_ad_network(a[0]);
    auto kind = cb::runtime::parse_ad_kind(a[1]);
    // All three must be present before anything is changed. A missing hub is reported ahead of a
    // bad name, because no spelling of the names would help then.
    if (!ads || !network || !kind) {
        error = !ads
                    ? "no test ad networks are attached"
                    : "network must be admob, engine, applovin or ironsource and kind interstitial, rewarded or banner";
        return false;
    }
    ads->set_ready(*network, *kind, a[2] == "true");
    return true;
}

bool SimCommands::dump(const ScriptCommand& /*cmd*/, std::string& /*error*/) {
    // Writes the state without running a frame, so the simulated clock stands still.
    output_.state();
    return true;
}

bool SimCommands::click(const ScriptCommand& cmd, std::string& error) {
    const std::string& name = cmd.args[0];
    // The simulator's screen is the reference screen the interface is laid out on.
    cb::World& w = engine_.world();
    // The canvas takes the size of the interface's own layout. If nothing was clicked, the reason
    // comes back in the result and no frame runs.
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
    // The target is first taken as a component type: the first active, enabled component of that
    // type wins, even if it does not publish the operation. In that case the check further down
    // reports it, and the search by object name is not tried.
    for (cb::Object* o : w.objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components())
            if (c->type_name() == target && c->active_and_enabled()) {
                found = c.get();
                break;
            }
        if (found) break;
    }
    // Otherwise the target is an object's name, and its components are searched in order for the
    // first that publishes the operation. One found this way is therefore sure to pass the lookup
    // below.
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
    // Checked before std::stoi and the call, so an operation that needs a number is not run with a
    // default. A number given to an operation that takes none is still passed along.
    if (op->arg == cb::ArgKind::integer && cmd.args.size() < 3) {
        error = "\"" + operation + "\" takes an integer argument";
        return false;
    }
    cb::CallArgs args;
    if (cmd.args.size() == 3) args.integer = std::stoi(cmd.args[2]);
    // The component's own object is named as the sender, as there is no clicked button behind a
    // scripted call.
    args.sender = &found->object();
    op->run(*found, args);
    advance(1);
    return true;
}

bool SimCommands::place_bus(const ScriptCommand& cmd, std::string& error) {
    const std::string& target = cmd.args[0];
    cb::World& w = engine_.world();
    cb::Object* bus = w.find_with_tag("Player");
    cb::Object* spot = find_target(w, target);
    if (!bus || !spot) {
        error = !bus ? "no active bus (tag \"Player\")" : "no target \"" + target + "\" in this scene";
        return false;
    }
    // At rest on the target's spot, facing its way.
    const cb::Vec3 p = spot->position();
    // Only x and z come from the target. The bus keeps its own height, so a marker set above or
    // below the road does not lift or sink it.
    bus->set_position({p.x, bus->position().y, p.z});
    // Only the turn about the vertical axis is copied, so a tilted marker does not tip the bus.
    bus->set_rotation(cb::Quat::euler(0, spot->euler_angles().y, 0));
    // Without this the speed and spin from before the move would carry on at the new spot.
    if (auto* body = bus->get<cb::Rigidbody>()) {
        body->set_velocity({});
        body->set_angular_velocity({});
    }
    // Has to follow the move, because the footprint is measured from the bus's present position,
    // and precede the frame, in which the bus would already meet the cars.
    if (const int cleared = clear_traffic_under(w, *bus); cleared > 0)
        w.log().info("place-bus: " + std::to_string(cleared) + " traffic car(s) taken off the bus's spot");
    advance(1);
    return true;
}

bool SimCommands::inspect(const ScriptCommand& cmd, std::string& error) {
    const std::string& name = cmd.args[0];
    // The active object of that name, else an inactive one (its flag then says so).
    const cb::Object* found = engine_.world().find(name);
    // With several inactive objects of that name, the first in the world's order is taken.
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

bool SimCommands::drive_to(const ScriptCommand& cmd, std::string& error) {
    const std::string& target = cmd.args[0];
    const auto kind = parse_drive_target(target);
    if (!kind) {
        error = "drive-to takes pickup, dropoff or fuel, not \"" + target + "\"";
        return false;
    }
    cb::World& w = engine_.world();
    // The full name is needed because the member of the same name hides the free function. The
    // driving logic there runs frames through the callback, whose result is false once the game
    // has quit.
    const DriveResult r = citybus::app::drive_to(w, *kind, [&] {
        engine_.frame();
        return !w.quit_requested();
    });
    if (!r.arrived) error = r.error;
    return r.arrived;
}

bool SimCommands::set_fuel(const ScriptCommand& cmd, std::string& error) {
    const double litres = std::stod(cmd.args[0]);
    auto* vehicle = engine_.world().find_component<cb::VehicleController>();
    if (!vehicle) {
        error = "no driven bus in this scene";
        return false;
    }
    // Written straight to the tank of the first vehicle controller found. No frame runs here, so
    // the game meets the new level in the next command that advances.
    vehicle->fuelTank = static_cast<float>(litres);
    return true;
}

}  // namespace citybus::app
