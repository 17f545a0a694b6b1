/*
 * Runs the bus's turn signals and lamps, and the on-screen buttons that mirror them. Left, Right
 * and Off all go through signal, which restarts the blink and the turn tracking; blink advances
 * both each frame and calls signal itself to cancel after a completed turn. The resulting state
 * reaches two outputs: child light objects that are switched active, and a bit mask on the model's
 * renderer. indicator_buttons looks up the player's bus on each use, so it follows a change of
 * bus.
 */
#include "scenes/bus_lamps.h"

#include <cmath>

#include "platform/render.h"

namespace citybus::scenes {

namespace {

// Degrees clockwise from +Z, seen from above (a right turn raises it).
float heading_of(const cb::Object& o) {
    const cb::Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * cb::kRadToDeg;
}

// Brings a heading difference into -180 to 180, so that crossing the seam counts as a small turn:
// from 179 to -179 the raw change is -358, which becomes 2.
float wrapped(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

// Braking, as the brake lamps show it: the handbrake, or the pedal that slows the bus in its gear
// (in reverse the brake pedal drives and the throttle brakes).
bool braking(const cb::VehicleController& bus) {
    constexpr float kPressed = 0.05f;
    return bus.input.handbrake || (bus.current_gear() < 0 ? bus.input.throttle : bus.input.brake) > kPressed;
}

// Empty references are skipped, and set_active is called only where the state differs, since this
// runs every frame.
void show_all(const std::vector<cb::Ref<cb::Object>>& lamps, bool shown) {
    for (const auto& lamp : lamps)
        if (cb::Object* o = lamp.get(); o && o->active_self() != shown) o->set_active(shown);
}

}  // namespace

// Pressing the side already signalled switches it off; pressing the other side changes straight
// over.
void turn_signals::Left() { signal(side_ == Side::left ? Side::none : Side::left); }
void turn_signals::Right() { signal(side_ == Side::right ? Side::none : Side::right); }
void turn_signals::Off() { signal(Side::none); }

void turn_signals::signal(Side side) {
    side_ = side;
    blink_time_ = 0;
    on_phase_ = side != Side::none;  // a blink starts lit, so the press is seen at once
    // Turning done before the press must not count toward cancelling the new signal. With the
    // heading unknown, the next blink only records one and adds nothing.
    turned_ = 0;
    heading_known_ = false;
    if (cb::AudioSource* sound = tick.get()) {
        if (side == Side::none)
            sound->stop();
        else
            sound->play();  // from the start, in time with the lamps
    }
    show();
}

void turn_signals::on_start() { show(); }

std::uint32_t turn_signals::lit_lamps() const {
    std::uint32_t bits = 0;
    if (lit(Side::left)) bits |= cb::lamp_bit(cb::Lamp::indicator_left);
    if (lit(Side::right)) bits |= cb::lamp_bit(cb::Lamp::indicator_right);
    if (const cb::VehicleController* bus = vehicle.get()) {
        if (bus->engine_running()) bits |= cb::lamp_bit(cb::Lamp::head);
        if (bus->current_gear() < 0) bits |= cb::lamp_bit(cb::Lamp::reverse);
        if (braking(*bus)) bits |= cb::lamp_bit(cb::Lamp::brake);
    }
    return bits;
}

void turn_signals::on_frame() {
    // Goes first, so that the mask below uses this frame's blink phase and any cancellation.
    blink();
    if (cb::MeshRenderer* model = look.get()) model->lit_lamps = lit_lamps();
}

void turn_signals::blink() {
    const cb::VehicleController* bus = vehicle.get();
    // Stands before the early return because the reverse lamps work without a signal.
    if (bus) show_all(reverse_lamps, bus->current_gear() < 0);
    if (side_ == Side::none) return;

    blink_time_ += world().frame_time();
    const float half = blink_seconds > 0 ? blink_seconds : 0.35f;
    // With a half period of 0.35 s the lamps are lit up to 0.35 s, dark up to 0.7 s, then lit
    // again. The fallback above also keeps the divisor from being zero.
    on_phase_ = std::fmod(blink_time_, 2 * half) < half;

    // Out by itself once the bus has turned the signalled way and straightened its wheels.
    const float heading = heading_of(object());
    if (heading_known_) {
        const float change = wrapped(heading - last_heading_);
        // Turning against the signal subtracts: on a left signal, 30 degrees left and then 10
        // right leaves 20.
        turned_ += side_ == Side::right ? change : -change;
    }
    last_heading_ = heading;
    heading_known_ = true;
    // Needing nearly straight wheels as well keeps the signal on until the bend is finished.
    // Without a vehicle it never cancels itself. signal has already called show, hence the return.
    if (turned_ >= cancel_turn && bus && std::abs(bus->steer_angle()) <= cancel_steer) {
        signal(Side::none);
        return;
    }
    show();
}

// Darkens the outputs directly rather than through signal, so side_ keeps its value.
void turn_signals::on_disable() {
    if (cb::AudioSource* sound = tick.get()) sound->stop();
    if (cb::MeshRenderer* model = look.get()) model->lit_lamps = 0;
    show_all(left_lamps, false);
    show_all(right_lamps, false);
    show_all(reverse_lamps, false);
}

void turn_signals::show() {
    show_all(left_lamps, lit(Side::left));
    show_all(right_lamps, lit(Side::right));
}

const cb::OperationTable& turn_signals::operations() const {
    static const cb::OperationTable table{cb::op("Left", &turn_signals::Left), cb::op("Right", &turn_signals::Right),
                                          cb::op("Off", &turn_signals::Off)};
    return table;
}

// Null covers three cases: no player bus, a bus without turn_signals, and one whose component is
// not active. The presses then do nothing and both faces show the dark colour.
turn_signals* indicator_buttons::driven() const {
    // The driven bus is the active object tagged "Player" (the tag index finds it cheaply).
    cb::Object* bus = world().find_with_tag("Player");
    turn_signals* s = bus ? bus->get<turn_signals>() : nullptr;
    return s && s->active_and_enabled() ? s : nullptr;
}

void indicator_buttons::Left() {
    if (turn_signals* s = driven()) s->Left();
}

void indicator_buttons::Right() {
    if (turn_signals* s = driven()) s->Right();
}

void indicator_buttons::on_frame() {
    const turn_signals* s = driven();
    if (cb::Image* face = left_face.get()) face->color = s && s->lit(turn_signals::Side::left) ? lit : dark;
    if (cb::Image* face = right_face.get()) face->color = s && s->lit(turn_signals::Side::right) ? lit : dark;
}

const cb::OperationTable& indicator_buttons::operations() const {
    static const cb::OperationTable table{cb::op("Left", &indicator_buttons::Left),
                                          cb::op("Right", &indicator_buttons::Right)};
    return table;
}

void add_bus_lamps(cb::World& w, cb::Object& bus, cb::VehicleController& vehicle, cb::MeshRenderer& look,
                   cb::Vec3 size) {
    auto& signals = bus.add<turn_signals>();
    signals.vehicle = &vehicle;
    signals.look = &look;
    const cb::Color amber{1.0f, 0.6f, 0.05f, 1};
    const cb::Color white{1.0f, 0.97f, 0.9f, 1};
    // What the lamps cast on the street; the model shows them lit.
    auto lamp = [&](const char* name, cb::Vec3 at, cb::Color colour) -> cb::Object& {
        cb::Object& o = w.create(name, &bus);
        o.set_local_position(at);
        auto& glow = o.add<cb::Light>();
        glow.color = colour;
        glow.range = 3;
        o.set_active(false);
        return o;
    };
    // A bus 2.5 m wide and 10 m long gets x = 1.05 and lamps at z = 5.03 and -5.03, just beyond
    // its ends; its reverse lamps sit at 0.65 either side.
    const float x = size.x * 0.5f - 0.2f;
    const float front = size.z * 0.5f + 0.03f;
    const float back = -size.z * 0.5f - 0.03f;
    for (const float z : {front, back}) {
        signals.left_lamps.emplace_back(&lamp("IndicatorLeft", {-x, 0.9f, z}, amber));
        signals.right_lamps.emplace_back(&lamp("IndicatorRight", {x, 0.9f, z}, amber));
    }
    for (const float side : {-1.0f, 1.0f})
        signals.reverse_lamps.emplace_back(&lamp("ReverseLamp", {side * (x - 0.4f), 0.9f, back}, white));
    cb::Object& relay = w.create("IndicatorTick", &bus);
    relay.set_local_position({-0.6f, 1.5f, size.z * 0.5f - 1.0f});  // by the driver
    auto& sound = relay.add<cb::AudioSource>();
    sound.clip = "indicator_tick";
    sound.loop = true;
    sound.volume = 0.5f;
    signals.tick = &sound;
}

}  // namespace citybus::scenes
