// The vehicle package: the drivable bus (VehicleController), its chase camera (VehicleCamera)
// and the on-screen control selector (MobileControls) with its driving controls.
#pragma once

#include <functional>
#include <vector>

#include "platform/core.h"

namespace cb {

namespace detail {
struct VehicleBooks;
}

// What the driver asks of the bus this frame. Controls write it; the bus reads it each step.
struct DriveInput {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
    float steer = 0;     // -1 (full left) .. 1 (full right)
    bool handbrake = false;
};

// What the vehicle system measures and keeps of a bus: its drivetrain's state and its speed.
struct VehicleReadings {
    float speed_kmh = 0;   // never negative
    float signed_kmh = 0;  // negative in reverse
    float engine_rpm = 0;
    int gear = 1;  // -1 reverse, 0 neutral, 1..
    bool engine_running = true;
    float steer_angle = 0;  // degrees at the front wheels, now
    float shift_timer = 0;  // seconds left of the gear change under way
};

// The bus: a raycast vehicle with an engine, automatic gears, steering and brakes.
// While disabled it takes no driving input and brakes to rest.
//
// The bus object carries a Rigidbody (its mass and centre of mass are set from this component)
// and a BoxCollider for its body, on the object itself or on a child (the "Bus" tagged collider).
// Object space: origin on the ground under the middle of the bus, +Z ahead, +Y up; the wheels are
// placed from chassisSize and the overhangs, and at rest the origin sits on the road.
// Braking when stopped engages reverse: `input.brake` then drives backwards (up to
// maxReverseSpeed) and `input.throttle` brakes, until the bus stops again and throttle is asked.
// With fuelTank at 0 the engine is cut off: no drive, rpm falls to 0, engine_running() false; it
// starts again as soon as there is fuel.
// The vehicle runtime installs itself into the world when a VehicleController first wakes.
class VehicleController : public Component {
    CB_COMPONENT(VehicleController)
public:
    // Engine and drivetrain. Drive force at the wheels =
    //   maxEngineTorque * torque curve(rpm) * throttle * gear ratio * finalDrive * drivetrainGain
    //   / wheelRadius,
    // cut to nothing at maxspeed (forward) or maxReverseSpeed (reverse). With the defaults and a
    // torque of 10000 the bus reaches 50 km/h in about 10 s on flat ground and 120 km/h on a
    // long straight.
    float maxEngineTorque = 10000;  // engine torque at full throttle, in the package's torque units
    float maxspeed = 120;           // top speed in km/h that the engine respects
    float minEngineRPM = 700;
    float maxEngineRPM = 2600;
    std::vector<float> gearRatios{6.5f, 3.9f, 2.4f, 1.6f, 1.15f, 0.85f};
    float finalDrive = 4.1f;
    float maxSteerAngle = 35;   // degrees at the front wheels
    float brakeTorque = 30000;  // N*m over all wheels at full brake
    float handbrakeTorque = 40000;
    float mass = 11000;  // kg
    Vec3 chassisSize{2.5f, 3.0f, 11.0f};
    float wheelRadius = 0.5f;

    float drivetrainGain = 0.075f;  // share of the geared engine torque that reaches the road
    float maxReverseSpeed = 20;     // km/h
    float upshiftRPM = 2350;        // the automatic gearbox shifts up above this engine speed
    float downshiftRPM = 1100;      // and down below this one
    float shiftTime = 0.2f;         // seconds without drive while a gear changes
    float steerSpeed = 90;          // degrees/s the front wheels turn toward the asked angle
    float highSpeedSteer = 0.35f;   // share of maxSteerAngle left at 100 km/h
    // The low-speed steering assist (off unless the driver asks for it): below assistSpeed the
    // asked steering is raised toward full lock, by up to assistGain at a standstill, and the
    // front wheels turn up to twice as fast, so that a bus creeping round a right-angle corner
    // needs only part of a turn of the wheel.
    bool steerAssist = false;
    float assistSpeed = 25;  // km/h
    float assistGain = 0.8f;
    float airDrag = 2.0f;             // N per (m/s)^2: half air density * drag coefficient * area
    float rollingResistance = 0.01f;  // share of the weight that resists rolling

    // Chassis and wheels, in object space.
    Vec3 centerOfMass{0, 1.0f, 0};       // metres
    float frontOverhang = 2.5f;          // metres from the front of chassisSize to the front axle
    float rearOverhang = 2.9f;           // metres from the back of chassisSize to the rear axle
    float wheelInset = 0.2f;             // metres from the side of chassisSize to a wheel's centre
    float suspensionRestLength = 0.35f;  // metres
    float suspensionStiffness = 40;      // spring rate per kilogram of the bus, 1/s^2 per wheel
    float suspensionCompressionDamping = 2.5f;
    float suspensionRelaxationDamping = 3.5f;
    float tyreGrip = 1.1f;       // friction coefficient between tyre and road
    float rollInfluence = 0.1f;  // 0: side forces do not roll the bus, 1: fully

    // When set, MobileControls leaves `input` alone (an autopilot or a script drives the bus).
    bool external_input = false;

    // Fuel quantities, set per bus in the scene.
    bool fuelConsumption = false;  // the fuel step runs only while this is on
    float fuelTankCapacity = 62;   // litres
    float fuelTank = 62;           // litres in the tank
    float fuelConsumptionRate = 0.1f;
    float FillAmountFeul = 1;  // fuel in tank / capacity after the latest fuel step

    // Runs once per physics step while fuelConsumption is on, before the drivetrain; the game
    // installs its fuel step here.
    std::function<void(VehicleController&)> fuel_step;

    DriveInput input;  // this frame's driving input

    // Readings kept by the vehicle system.
    [[nodiscard]] float speed() const { return readings_.speed_kmh; }          // km/h, never negative
    [[nodiscard]] float signed_speed() const { return readings_.signed_kmh; }  // km/h, negative in reverse
    [[nodiscard]] float engineRPM() const { return readings_.engine_rpm; }
    [[nodiscard]] int current_gear() const { return readings_.gear; }  // -1 reverse, 0 neutral, 1..
    [[nodiscard]] bool engine_running() const { return readings_.engine_running; }
    [[nodiscard]] float steer_angle() const { return readings_.steer_angle; }  // degrees, current
    [[nodiscard]] const VehicleReadings& readings() const { return readings_; }

protected:
    void on_wake() override;
    void on_start() override;

private:
    friend struct detail::VehicleBooks;  // the vehicle system's access to what it measures
    VehicleReadings readings_;
    bool warned_ = false;  // a missing Rigidbody was reported
};

// The chase camera rig. Its first child is the camera view object.
class VehicleCamera : public Component {
    CB_COMPONENT(VehicleCamera)
public:
    static inline Ref<VehicleCamera> instance;

    Ref<Object> playerCar;    // the bus it follows
    float distance = 14;      // metres behind the bus
    float height = 4.5f;      // metres above it
    float orbitX = 180;       // yaw around the bus, degrees (180: behind, looking ahead)
    float orbitY = 0;         // orbit pitch, degrees
    float direction = 1;      // 1 looking ahead, -1 looking back
    float smoothing = 6;      // how fast it catches up, 1/s
    Ref<Object> BusControls;  // the on-screen driving controls, hidden in the boarding view
    float lookHeight = 1.5f;  // metres above the bus's origin that the camera looks at
    float lookAhead = 0;      // metres ahead of the bus that the camera looks at

    // What the camera button shows: the chase view, the far view (distance and height times
    // farScale) or the driver's seat (at driverSeat in the bus's space, looking along the bus,
    // driverPitch degrees down). The driver's seat stands in for the plain chase orbit only
    // (orbitX 180, orbitY 0, direction 1): the boarding view swings round the bus whatever view
    // was chosen.
    enum class View { chase, far, driver };
    View view = View::chase;
    float farScale = 1.8f;
    Vec3 driverSeat{-0.7f, 2.4f, 4.0f};
    float driverPitch = 6;
    // The next view, chase → far → driver's seat → chase; published as "cycle_view" (the camera
    // button).
    void cycle_view();
    [[nodiscard]] bool in_driver_seat() const;

    // Where the rig goes and where it looks for the bus's current pose, without smoothing or
    // walls: behind the bus for orbitX 180, turned by orbitX about it (positive turns toward the
    // bus's right), raised by orbitY degrees, on the opposite side when direction is -1.
    // Each frame the rig glides toward it, but never stands behind a static solid (a building,
    // a wall) as seen from the bus: it is pulled in along the ray from the bus, in front of it.
    [[nodiscard]] Vec3 target_position() const;
    // The point on the bus that the rig is kept in sight of.
    [[nodiscard]] Vec3 pivot() const;
    // Puts the rig at its target at once (a scene start, a teleported bus).
    void snap();
    [[nodiscard]] const OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_frame() override;

private:
    bool placed_ = false;  // the rig has been put at its target once
};

// An on-screen driving control with a pressed state (touch buttons, pedals, the nitro button's
// partner). Pointer down presses it, pointer up releases it.
class DriveButton : public Component {
    CB_COMPONENT(DriveButton)
public:
    enum class Role { throttle, brake, left, right, handbrake, none };
    Role role = Role::none;
    bool pressed = false;
    void clear_pressed() { pressed = false; }

protected:
    void on_pointer_down(const PointerEvent&) override { pressed = true; }
    void on_pointer_up(const PointerEvent&) override { pressed = false; }
    // A hidden control cannot be released by the pointer any more.
    void on_disable() override { pressed = false; }
};

// A steering wheel dragged round by the pointer; its angle returns to centre when released.
class SteeringWheel : public Component {
    CB_COMPONENT(SteeringWheel)
public:
    float maxAngle = 270;     // degrees each way
    float returnSpeed = 400;  // degrees/s back to centre
    float angle = 0;          // current angle
    bool held = false;
    [[nodiscard]] float steer() const { return maxAngle > 0 ? angle / maxAngle : 0; }

    // While held, the angle follows the pointer round the wheel's centre on screen (from its
    // LayoutRect chain), clockwise to the right; without a LayoutRect, one degree per pixel of
    // horizontal drag. Released, it returns to 0 at returnSpeed (real time).

protected:
    void on_pointer_down(const PointerEvent& event) override;
    void on_pointer_up(const PointerEvent&) override { held = false; }
    void on_disable() override { held = false; }
    void on_frame() override;

private:
    float last_pointer_angle_ = 0;  // degrees, where the pointer was at the last frame
    std::int64_t pointer_ = 0;      // the pointer that holds it
    Vec2 press_position_{};
    float press_angle_ = 0;
};

// A thumb stick: x steers, y drives (up) and brakes (down).
class Joystick : public Component {
    CB_COMPONENT(Joystick)
public:
    Vec2 value{};  // -1..1 each
    bool held = false;
    float radius = 80;  // interface pixels of drag for a full deflection

    // While held, the value follows the pointer's offset from where it was pressed (up is +y);
    // released, it is 0.

protected:
    void on_pointer_down(const PointerEvent& event) override;
    void on_pointer_up(const PointerEvent&) override;
    void on_disable() override;
    void on_frame() override;

private:
    Vec2 press_position_{};
    std::int64_t pointer_ = 0;  // the pointer that holds it
};

// Chooses the on-screen controls and turns their state into the bus's driving input.
// Modes: 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick. Keyboard driving works in all.
//
// Every frame it writes the `input` of the driven bus (the VehicleController of an active object,
// found by a scene search) from the controls under the panel of its mode: the DriveButtons by
// role (throttle, brake, left, right, handbrake) in every mode, plus the steering of the mode:
// tilt (Input::acceleration().x * tiltSensitivity), the SteeringWheel, or the Joystick (x steers,
// +y drives, -y brakes). A game controller's stick steers with them and its triggers are the
// pedals in every mode (Input::pad_axes()). Keys: up/w throttle, down/s brake (reverse once
// stopped), left/a and right/d steer, space handbrake. While the panel of the mode is hidden (the boarding view hides
// the controls' root) no source drives: the input is cleared. A bus whose external_input is set
// is left alone; when this component is disabled the bus's input is cleared. The first live one registers as instance.
class MobileControls : public Component {
    CB_COMPONENT(MobileControls)
public:
    static inline Ref<MobileControls> instance;

    // Switches the on-screen controls; other values are ignored.
    void set_control_mode(int mode);
    [[nodiscard]] int control_mode() const { return mode_; }

    // One panel of controls per mode, shown only in its mode.
    Ref<Object> touchPanel;
    Ref<Object> tiltPanel;
    Ref<Object> wheelPanel;
    Ref<Object> joystickPanel;
    float tiltSensitivity = 1.5f;
    // How strongly the on-screen steering (buttons, tilt, wheel, stick) turns the bus: the asked
    // steering times this, cut to full lock. The keys always steer fully.
    float steerSensitivity = 1;

    // Whether the driving controls are on screen: the panel of the current mode is shown (a
    // selector without panels counts as shown). While they are hidden nothing drives the bus.
    [[nodiscard]] bool driving_controls_shown() const;
    // The steering the device's tilt asks for (tilt times tiltSensitivity times
    // steerSensitivity, cut to full lock), whatever the mode: the tilt mode steers by it.
    [[nodiscard]] float tilt_steer() const;
    // The driving input the controls and keys ask for now (what the next frame writes): nothing
    // while the driving controls are hidden.
    [[nodiscard]] DriveInput read_controls() const;
    // The panel shown for a mode, or null.
    [[nodiscard]] Object* panel(int mode) const;

protected:
    void on_wake() override;
    void on_frame() override;
    void on_disable() override;

private:
    int mode_ = 0;
    Ref<VehicleController> bus_;  // the bus last driven
};

}  // namespace cb
