// The on-screen driving controls (buttons, steering wheel, joystick) and the control selector that
// turns them, the device tilt and the keyboard into the driven bus's input.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/input.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace cb {

namespace {

// Must match the cases in panel(), since set_control_mode uses it both to check the mode and to
// walk the panels.
constexpr int kModes = 4;

// A widget's rectangle in interface pixels, origin at the screen's centre, +y up, from its
// LayoutRect and those of its ancestors (an object without one takes its parent's rectangle).
struct ScreenRect {
    Vec2 centre{};
    Vec2 size{};
};
// Works from the root down by recursion, the root's parent being the whole screen. On a 1920 x
// 1080 screen, a top-level widget with anchor (1, 0) and anchored position (-200, 150) has its
// centre at (960 - 200, -540 + 150) = (760, -390).
ScreenRect screen_rect(const Object& o, Vec2 screen) {
    const ScreenRect parent = o.parent() ? screen_rect(*o.parent(), screen) : ScreenRect{{}, screen};
    const auto* r = o.get<LayoutRect>();
    if (!r) return parent;
    return {parent.centre + Vec2{(r->anchor.x - 0.5f) * parent.size.x, (r->anchor.y - 0.5f) * parent.size.y} +
                r->anchored_position,
            r->size};
}

// Without a LayoutRect anywhere up the chain, screen_rect gives the whole screen, so an angle
// around the widget would mean nothing. The steering wheel asks this before it trusts such an
// angle.
bool has_layout(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (p->get<LayoutRect>()) return true;
    return false;
}

// The pointer's direction from a widget's centre, in degrees counter-clockwise from the right,
// or nothing when the pointer is on the centre.
std::optional<float> pointer_angle(const Object& widget, Vec2 pointer, Vec2 screen) {
    const ScreenRect r = screen_rect(widget, screen);
    // Pointer positions have their origin at the top left with +y down.
    const float dx = pointer.x - (r.centre.x + screen.x * 0.5f);
    // Subtracted this way round so that a pointer above the centre gives a positive dy, as
    // counter-clockwise angles need.
    const float dy = (screen.y * 0.5f - r.centre.y) - pointer.y;
    if (dx * dx + dy * dy < 1) return std::nullopt;
    return std::atan2(dy, dx) * kRadToDeg;
}

// Brings an angle into -180..180. fmod keeps the sign of its input, hence the added turn: -190
// becomes -10, then 350, then 170.
float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

}  // namespace

// SteeringWheel -----------------------------------------------------------------------------------

void SteeringWheel::on_pointer_down(const PointerEvent& event) {
    held = true;
    pointer_ = event.pointer;
    press_position_ = event.position;
    press_angle_ = angle;
    last_pointer_angle_ = pointer_angle(object(), event.position, world().input().interface_size()).value_or(0.0f);
}

void SteeringWheel::on_frame() {
    if (held) {
        const Vec2 pointer = world().input().pointer_position(pointer_);
        if (has_layout(object())) {
            if (const auto a = pointer_angle(object(), pointer, world().input().interface_size())) {
                // Adding up small turns lets the wheel go beyond half a turn. The wrap covers the
                // jump at the left side: from 179 to -179 the raw change is -358, which becomes 2.
                angle -= wrap180(*a - last_pointer_angle_);  // clockwise turns right
                last_pointer_angle_ = *a;
            }
        } else {
            // With no layout, a sideways drag steers at one degree per pixel from the angle at the
            // press: 30 degrees and 45 pixels right give 75.
            angle = press_angle_ + (pointer.x - press_position_.x);
        }
        // abs keeps the lower bound below the upper one when maxAngle is negative.
        angle = std::clamp(angle, -std::abs(maxAngle), std::abs(maxAngle));
        return;
    }
    // Let go, the wheel turns back by real time, not game time. The step stops at 0 instead of
    // crossing it: 5 degrees with a step of 8 gives 0.
    const float back = std::max(returnSpeed, 0.0f) * world().real_frame_time();
    angle = angle > 0 ? std::max(angle - back, 0.0f) : std::min(angle + back, 0.0f);
}

// Joystick ----------------------------------------------------------------------------------------

void Joystick::on_pointer_down(const PointerEvent& event) {
    held = true;
    pointer_ = event.pointer;
    press_position_ = event.position;
    value = {};
}

void Joystick::on_pointer_up(const PointerEvent&) {
    held = false;
    value = {};
}

// A stick disabled while held would otherwise keep its last value and still count as held when
// enabled again.
void Joystick::on_disable() {
    held = false;
    value = {};
}

void Joystick::on_frame() {
    if (!held) return;
    // Measured from where the press began, not from the widget's centre, so touching the stick
    // off-centre does not move it.
    const Vec2 d = world().input().pointer_position(pointer_) - press_position_;
    const float r = radius > 0 ? radius : 1.0f;
    Vec2 v{d.x / r, -d.y / r};  // pointer +y is down; stick +y is ahead
    const float length = v.length();
    // Shortens the stick to length 1 but keeps its direction: (1.2, 1.6) has length 2 and becomes
    // (0.6, 0.8).
    if (length > 1) v = v * (1.0f / length);
    value = v;
}

// MobileControls ----------------------------------------------------------------------------------

Object* MobileControls::panel(int mode) const {
    switch (mode) {
        case 0:
            return touchPanel.get();
        case 1:
            return tiltPanel.get();
        case 2:
            return wheelPanel.get();
        case 3:
            return joystickPanel.get();
        default:
            return nullptr;
    }
}

void MobileControls::set_control_mode(int mode) {
    // An unknown mode is ignored and the current one stays.
    if (mode < 0 || mode >= kModes) return;
    mode_ = mode;
    Object* shown = panel(mode);
    for (int m = 0; m < kModes; ++m)
        if (Object* p = panel(m); p && p != shown) p->set_active(false);
    if (shown) shown->set_active(true);
}

void MobileControls::on_wake() {
    register_first(instance, this);
    set_control_mode(mode_);
}

// A mode with no panel counts as shown, so the keyboard and pad can still drive.
bool MobileControls::driving_controls_shown() const {
    const Object* p = panel(mode_);
    return !p || p->active_in_hierarchy();
}

float MobileControls::tilt_steer() const {
    return std::clamp(world().input().acceleration().x * tiltSensitivity * std::max(steerSensitivity, 0.0f), -1.0f,
                      1.0f);
}

// Merges the sources in a fixed order: panel, pad, sensitivity, then keys. Pedals take the
// strongest source, while steering from panel and pad adds up.
DriveInput MobileControls::read_controls() const {
    DriveInput in;
    // Hidden controls leave every source silent, the keyboard and any pad included.
    if (!driving_controls_shown()) return in;
    float steer = 0;
    if (Object* p = panel(mode_); p && p->active_in_hierarchy()) {
        for (DriveButton* b : p->get_all_in_children<DriveButton>()) {
            // Left and right pressed together cancel out, as each shifts steer by one.
            if (!b->pressed || !b->active_and_enabled()) continue;
            switch (b->role) {
                case DriveButton::Role::throttle:
                    in.throttle = 1;
                    break;
                case DriveButton::Role::brake:
                    in.brake = 1;
                    break;
                case DriveButton::Role::left:
                    steer -= 1;
                    break;
                case DriveButton::Role::right:
                    steer += 1;
                    break;
                case DriveButton::Role::handbrake:
                    in.handbrake = true;
                    break;
                case DriveButton::Role::none:
                    break;
            }
        }
        switch (mode_) {
            case 1:
                steer += world().input().acceleration().x * tiltSensitivity;  // scaled below
                break;
            case 2:
                if (auto* wheel = p->get_in_children<SteeringWheel>()) steer += wheel->steer();
                break;
            case 3:
                if (auto* stick = p->get_in_children<Joystick>()) {
                    steer += stick->value.x;
                    in.throttle = std::max(in.throttle, std::clamp(stick->value.y, 0.0f, 1.0f));
                    in.brake = std::max(in.brake, std::clamp(-stick->value.y, 0.0f, 1.0f));
                }
                break;
            default:
                break;
        }
    }
    // A controller's stick steers as the on-screen stick does; its triggers are pedals.
    const PadAxes pad = world().input().pad_axes();
    steer += pad.steer;
    in.throttle = std::max(in.throttle, std::clamp(pad.throttle, 0.0f, 1.0f));
    in.brake = std::max(in.brake, std::clamp(pad.brake, 0.0f, 1.0f));
    // Applied after panel and pad but before the keys, so the sensitivity does not weaken key
    // steering. A negative setting counts as 0.
    steer *= std::max(steerSensitivity, 0.0f);
    const Input& keys = world().input();
    if (keys.key_held(Key::up) || keys.key_held(Key::w)) in.throttle = 1;
    if (keys.key_held(Key::down) || keys.key_held(Key::s)) in.brake = 1;
    const float key_steer = static_cast<float>((keys.key_held(Key::right) || keys.key_held(Key::d) ? 1 : 0) -
                                               (keys.key_held(Key::left) || keys.key_held(Key::a) ? 1 : 0));
    // Keys replace the other steering instead of adding to it. Left and right held together give
    // 0, which leaves the other sources in charge.
    if (key_steer != 0) steer = key_steer;
    if (keys.key_held(Key::space)) in.handbrake = true;
    // Clamped last because the sum can pass full lock: 0.8 from the wheel and 0.6 from the pad
    // make 1.4, held to 1.
    in.steer = std::clamp(steer, -1.0f, 1.0f);
    return in;
}

void MobileControls::on_frame() {
    // The bus is kept between frames and searched for again when it is gone or inactive.
    if (!bus_ || !bus_->object().active_in_hierarchy()) bus_ = world().find_component<VehicleController>();
    VehicleController* bus = bus_.get();
    // Written each frame, so hidden controls put an empty input on the bus. With external_input
    // set, the bus's input is left to others.
    if (bus && !bus->external_input) bus->input = read_controls();
}

void MobileControls::on_disable() {
    // Hidden controls drive nothing: let go of the bus.
    if (VehicleController* bus = bus_.get(); bus && !bus->external_input) bus->input = {};
}

}  // namespace cb
