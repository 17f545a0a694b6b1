/*
 * Turns live game objects into JSON for the simulator's output, without changing them. The bus
 * reading gathers the state of the player's bus from several components and a few single-instance
 * scripts, and is empty where there is no such bus. The object reading walks one object's
 * components, looks each type up in a table of describers and lets the match write its values
 * through `Fields`, which settles how each C++ type looks in JSON. Both round their numbers, so
 * that tiny differences do not clutter the output.
 */
#include "app/sim_readings.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu/EasyUIAnimate.h"
#include "mission/DirectionDetector.h"
#include "mission/FreeRoamController.h"
#include "mission/FuelSystem.h"
#include "mission/GamePlayController.h"
#include "mission/NitroControler.h"
#include "mission/PassengerController.h"
#include "mission/PassengerDisabler.h"
#include "mission/Passenger_Out.h"
#include "mission/PlayerController.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "promo/CrossPromo.h"
#include "scenes/bus_lamps.h"
#include "world/AgentPath.h"
#include "world/RayCastControllerScript.h"

namespace citybus::app {

using nlohmann::json;

namespace {

// Rounded for reading to `per_unit` steps a unit (a millimetre, a hundredth of a degree or of a
// km/h is plenty), without a negative zero.
double rounded(double v, double per_unit = 1e3) {
    // With the default 1000 steps, 1.23456 becomes 1234.56, then 1235, and reads 1.235. A value of
    // -0.0004 rounds to negative zero, which compares equal to 0 and so is replaced by a plain 0.0
    // on the next line.
    const double r = std::round(v * per_unit) / per_unit;
    return r == 0 ? 0.0 : r;
}

json vec3(cb::Vec3 v) { return json::array({rounded(v.x), rounded(v.y), rounded(v.z)}); }

float heading_degrees(cb::Vec3 forward) {
    // With x as the first argument the angle is 0 along +z and grows towards +x. A forward of (-1,
    // 0, 0) gives -90, which is moved up to 270. The vertical part is ignored, so a slope does not
    // alter the heading.
    const float h = std::atan2(forward.x, forward.z) * cb::kRadToDeg;
    return h < 0 ? h + 360.0f : h;
}

// One component's fields as JSON values, by name.
class Fields {
public:
    // Keeps a reference to the caller's JSON object and writes straight into it, so that object
    // must outlive this one. A name written twice keeps the later value.
    explicit Fields(json& out) : out_(out) {}
    void operator()(const char* name, bool v) { out_[name] = v; }
    void operator()(const char* name, int v) { out_[name] = v; }
    // A float widened to double shows its binary remainder: 0.1f would print as
    // 0.10000000149011612. Four decimals bring it back to 0.1. Vectors go through `vec3` and keep
    // three.
    void operator()(const char* name, float v) { out_[name] = rounded(v, 1e4); }
    void operator()(const char* name, double v) { out_[name] = rounded(v, 1e4); }
    // Takes std::string, so a bare literal must be wrapped by the caller: a character pointer
    // converts to bool more readily than to std::string, and would pick the bool overload and
    // print true.
    void operator()(const char* name, const std::string& v) { out_[name] = v; }
    void operator()(const char* name, cb::Vec3 v) { out_[name] = vec3(v); }
    // The four channels are written as they are, in the order red, green, blue, alpha, without
    // rounding.
    void operator()(const char* name, cb::Color c) { out_[name] = json::array({c.r, c.g, c.b, c.a}); }
    void operator()(const char* name, const std::vector<std::int32_t>& v) { out_[name] = v; }
    // A reference reads as the name of the object it points at, or null.
    template <class T>
    void operator()(const char* name, const cb::Ref<T>& ref) {
        // The pointer's type picks the `name_of` overload, so one template serves references to
        // objects and to components.
        out_[name] = name_of(ref.get());
    }
    template <class T>
    void operator()(const char* name, const std::vector<cb::Ref<T>>& refs) {
        json list = json::array();
        // An empty reference adds a null and is not skipped, so places in the list match places in
        // the game's own array.
        for (const auto& r : refs) list.push_back(name_of(r.get()));
        out_[name] = list;
    }

private:
    static json name_of(const cb::Object* o) { return o ? json(o->name()) : json(nullptr); }
    // A component has no name of its own here and reads as the name of the object that carries it.
    static json name_of(const cb::Component* c) { return c ? json(c->object().name()) : json(nullptr); }
    json& out_;
};

using Describer = std::function<void(const cb::Component&, Fields&)>;

template <class T, class F>
std::pair<const std::string_view, Describer> describer(F fields) {
    // Hides the concrete type behind one signature so that all describers fit one map. The
    // static_cast is unchecked: it holds only because the entry is filed under T's type name and
    // is called only for a component reporting that same name.
    return {T::kTypeName, [fields](const cb::Component& c, Fields& f) { fields(static_cast<const T&>(c), f); }};
}

// The fields QA reads of each kind of component; any other kind shows its enabled flag only.
const std::map<std::string_view, Describer>& describers() {
    // Built once, on first use, and shared by later calls. The keys are views, so the text behind
    // each kTypeName has to last as long as the table. Listing a type twice would keep only one of
    // its entries. To show another field, add a line to the type's lambda; the name given there
    // becomes the JSON key.
    static const std::map<std::string_view, Describer> table{
        describer<GamePlayController>([](const GamePlayController& c, Fields& f) {
            f("stuntmode_timer", c.stuntmode_timer);
            f("Coins", c.Coins);
            f("Palenty", c.Palenty);
            // This one belongs to the class and not to `c`, so it reads the same on whichever
            // instance is inspected. CanOutPoint_Enable below is another of this sort.
            f("isWin", GamePlayController::isWin);
            f("currentFuelValue", c.currentFuelValue);
            f("isFuelTrigger", c.isFuelTrigger);
            f("Random_PickValue", c.Random_PickValue);
            f("Random_DropValue", c.Random_DropValue);
            f("OutPoint", c.OutPoint);
            f("LevelFail", c.LevelFail);
            f("Buses", c.Buses);
            f("Levels", c.Levels);
            f("PickPoint", c.PickPoint);
            f("DropPoint", c.DropPoint);
        }),
        describer<FuelSystem>([](const FuelSystem& c, Fields& f) {
            f("FuelPopup", c.FuelPopup);
            f("InsuffisientPopup", c.InsuffisientPopup);
            f("busSpeed", c.busSpeed);
        }),
        describer<PassengerController>([](const PassengerController& c, Fields& f) {
            f("DumyArray", c.DumyArray);
            f("TotolPassenger", c.TotolPassenger);
            f("Passenger_Count", c.Passenger_Count);
            f("startNumber", c.startNumber);
            f("CanOutPoint_Enable", PassengerController::CanOutPoint_Enable);
            f("UpdateDisabler", c.UpdateDisabler);
            f("OutPoint", c.OutPoint);
            f("OpeningGate", c.OpeningGate);
        }),
        describer<PassengerDisabler>(
            [](const PassengerDisabler& c, Fields& f) { f("PassengerNumber", c.PassengerNumber); }),
        describer<Passenger_Out>([](const Passenger_Out& c, Fields& f) {
            f("index", c.index);
            f("Passenger", c.Passenger);
            f("Instantiated_Passenger", c.Instantiated_Passenger);
        }),
        describer<PlayerController>([](const PlayerController& c, Fields& f) { f("isCollision", c.isCollision); }),
        describer<citybus::scenes::turn_signals>([](const citybus::scenes::turn_signals& c, Fields& f) {
            using Side = citybus::scenes::turn_signals::Side;
            const Side side = c.signalling();
            // The std::string wrapper is needed: the conditional yields a character pointer, which
            // would otherwise go to the bool overload and read true for all three sides.
            f("signalling", std::string(side == Side::left ? "left" : side == Side::right ? "right" : "none"));
            // True while either side is lit, whichever side is signalled, so it can be followed
            // separately from the field above.
            f("lit", c.lit(Side::left) || c.lit(Side::right));
        }),
        describer<NitroControler>([](const NitroControler& c, Fields& f) {
            f("is_Accelarator", c.is_Accelarator);
            f("playerCar", c.playerCar);
        }),
        describer<DirectionDetector>([](const DirectionDetector& c, Fields& f) {
            f("TargetObject", c.TargetObject);
            f("angle", c.angle);
        }),
        describer<FreeRoamController>([](const FreeRoamController& c, Fields& f) {
            f("freemode_timer", c.freemode_timer);
            f("cars", c.cars);
        }),
        describer<RayCastControllerScript>([](const RayCastControllerScript& c, Fields& f) {
            f("angle", c.angle);
            f("Bus", c.Bus);
            f("PassengerCanMove", c.PassengerCanMove);
            f("fillbaramount", c.fillbaramount);
            f("fillbarDropamount", c.fillbarDropamount);
        }),
        describer<AgentPath>([](const AgentPath& c, Fields& f) {
            f("DestinationPointTag", c.DestinationPointTag);
            f("goal", c.goal);
            f("Player", c.Player);
        }),
        describer<CrossPromo>([](const CrossPromo& c, Fields& f) {
            f("url", c.url);
            f("RateUs", c.RateUs);
            f("img", c.img);
        }),
        describer<EasyUIAnimate>([](const EasyUIAnimate& c, Fields& f) {
            f("Move", c.Move);
            f("Scale", c.Scale);
            f("PopingEffect", c.PopingEffect);
            f("DoColorTween", c.DoColorTween);
            f("BoomerangColor", c.BoomerangColor);
        }),
        describer<cb::VehicleController>([](const cb::VehicleController& c, Fields& f) {
            // Obtained from a method, like the next three, so these show the controller's present
            // state and not a stored setting. The speed keeps four decimals here but two in the
            // bus reading.
            f("speed_kmh", c.speed());
            f("rpm", c.engineRPM());
            f("gear", c.current_gear());
            f("engine_running", c.engine_running());
            f("maxEngineTorque", c.maxEngineTorque);
            f("maxspeed", c.maxspeed);
            f("fuelConsumption", c.fuelConsumption);
            f("fuelTank", c.fuelTank);
            f("fuelTankCapacity", c.fuelTankCapacity);
            f("FillAmountFeul", c.FillAmountFeul);
            f("external_input", c.external_input);
            f("steerAssist", c.steerAssist);
        }),
        describer<cb::MobileControls>([](const cb::MobileControls& c, Fields& f) {
            f("control_mode", c.control_mode());
            f("driving_controls_shown", c.driving_controls_shown());
            f("steerSensitivity", c.steerSensitivity);
        }),
        describer<cb::VehicleCamera>([](const cb::VehicleCamera& c, Fields& f) {
            f("playerCar", c.playerCar);
            f("orbitX", c.orbitX);
            f("orbitY", c.orbitY);
            f("direction", c.direction);
            f("BusControls", c.BusControls);
        }),
        describer<cb::Rigidbody>([](const cb::Rigidbody& c, Fields& f) {
            f("mass", c.mass);
            f("kinematic", c.kinematic);
            // Goes through `vec3`, so each part keeps three decimals, while the mass above keeps
            // four.
            f("velocity", c.velocity());
        }),
        describer<cb::BoxCollider>([](const cb::BoxCollider& c, Fields& f) {
            f("trigger", c.trigger);
            f("center", c.center);
            f("size", c.size);
        }),
        describer<cb::NavAgent>([](const cb::NavAgent& c, Fields& f) {
            f("speed", c.speed);
            f("has_path", c.has_path());
            f("destination", c.destination());
        }),
        describer<cb::Animator>([](const cb::Animator& c, Fields& f) { f("GateOpen", c.get_integer("GateOpen")); }),
        describer<cb::TrafficCar>([](const cb::TrafficCar& c, Fields& f) { f("cruiseSpeed", c.cruiseSpeed); }),
        describer<cb::Text>([](const cb::Text& c, Fields& f) {
            // The text is shown whether or not the component is enabled; the flag beside it in the
            // reading tells which. The state line differs, as it lists only texts that are active
            // and enabled.
            f("text", c.text);
            f("color", c.color);
        }),
        describer<cb::Image>([](const cb::Image& c, Fields& f) {
            f("fill_amount", c.fill_amount);
            f("color", c.color);
        }),
        describer<cb::Button>([](const cb::Button& c, Fields& f) { f("interactable", c.interactable); }),
    };
    return table;
}

// Boarded figures not yet released: the door trigger's count less the drop-off's releases.
int passengers_aboard(const cb::Object& bus) {
    // A bus without a door trigger counts as empty. With 5 counted at the door and 2 released, 3
    // are aboard. Where there is no drop-off instance nothing counts as released, so the full 5
    // remain.
    const auto* door = bus.get_in_children<PassengerDisabler>(true);
    if (!door) return 0;
    int released = 0;
    if (const Passenger_Out* out = Passenger_Out::instance.get()) released = out->index;
    // Held at 0, so the reading cannot go negative when the drop-off's index is ahead of the
    // door's count.
    return std::max(door->PassengerNumber - released, 0);
}

bool door_open(const cb::Object& bus) {
    const RayCastControllerScript* detector = RayCastControllerScript::instance.get();
    // There is one detector instance and it refers to one bus, so its gate says nothing about any
    // other. A missing detector or gate animator, or a GateOpen value other than 1, also reads as
    // closed.
    if (!detector || detector->Bus.get() != &bus) return false;
    const cb::Animator* door = detector->GateAnim.get();
    return door && door->get_integer("GateOpen") == 1;
}

// Whether anything can drive the bus now: its controller takes input, its body is not held, and
// either the on-screen controls are shown or an autopilot drives it.
bool driven(const cb::VehicleController& vehicle) {
    if (!vehicle.active_and_enabled()) return false;
    // A body held kinematic rules out the autopilot too, so this comes before the test of external
    // input. A bus without a body is not ruled out.
    if (const auto* body = vehicle.object().get<cb::Rigidbody>(); body && body->kinematic) return false;
    // With outside input the on-screen controls do not matter, so they are not looked at.
    if (vehicle.external_input) return true;
    const cb::MobileControls* controls = cb::MobileControls::instance.get();
    return controls && controls->active_and_enabled() && controls->driving_controls_shown();
}

}  // namespace

std::optional<json> bus_reading(cb::World& world) {
    const cb::Object* bus = world.find_with_tag("Player");
    // Both the tag and a vehicle controller are required. If either is missing the result is
    // empty, and the state line then carries no "bus" field.
    const auto* vehicle = bus ? bus->get<cb::VehicleController>() : nullptr;
    if (!vehicle) return std::nullopt;
    // May be null in a scene without this component; the "nitro" field then reads false. Otherwise
    // it is true only while the component is active and is_Accelarator is false.
    const NitroControler* nitro = NitroControler::instance.get();
    return json{
        {"name", bus->name()},
        {"position", vec3(bus->position())},
        {"heading", rounded(heading_degrees(bus->forward()), 100)},
        {"speed_kmh", rounded(vehicle->speed(), 100)},
        {"rpm", rounded(vehicle->engineRPM(), 10)},
        {"gear", vehicle->current_gear()},
        {"fuel", rounded(vehicle->fuelTank)},
        {"fuel_capacity", rounded(vehicle->fuelTankCapacity)},
        {"nitro", nitro && nitro->active_and_enabled() && !nitro->is_Accelarator},
        {"door_open", door_open(*bus)},
        {"aboard", passengers_aboard(*bus)},
        {"controls", driven(*vehicle)},
    };
}

json object_reading(const cb::Object& object) {
    json components = json::object();
    // Components are handled in the object's own order, which decides which of several of one kind
    // gets the plain name and which get numbers.
    for (const auto& c : object.components()) {
        json fields{{"enabled", c->enabled()}};
        // Writes into `fields` beside the enabled flag already there. A type without a describer
        // leaves that flag as its only entry.
        Fields f(fields);
        if (auto it = describers().find(c->type_name()); it != describers().end()) it->second(*c, f);
        // The first of a kind keeps the plain type name. For a third one the loop finds the plain
        // name taken, tries the name with " 2", finds that taken too and settles on " 3". Without
        // this a later component would overwrite an earlier one.
        std::string key(c->type_name());
        // A second component of one kind on the object is told apart by its number.
        for (int n = 2; components.contains(key); ++n) key = std::string(c->type_name()) + " " + std::to_string(n);
        components[key] = fields;
    }
    // "active" takes the object's parents into account, so it can be false while components below
    // still read as enabled. The rotation is given as Euler angles, rounded like the position to
    // three decimals.
    return json{{"name", object.name()},
                {"position", vec3(object.position())},
                {"rotation", vec3(object.euler_angles())},
                {"active", object.active_in_hierarchy()},
                {"components", components}};
}

}  // namespace citybus::app
