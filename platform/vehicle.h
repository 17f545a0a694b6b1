// The vehicle package: the drivable bus (VehicleController), its chase camera (VehicleCamera)
// and the on-screen control selector (MobileControls) with its driving controls.
#pragma once

#include <functional>
#include <vector>

#include "platform/core.h"

namespace cb {

// What the driver asks of the bus this frame. Controls write it; the bus reads it each step.
struct DriveInput {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1
    float steer = 0;      // -1 (full left) .. 1 (full right)
    bool handbrake = false;
};

// The bus: a raycast vehicle with an engine, automatic gears, steering and brakes.
// While disabled it takes no driving input and brakes to rest.
class VehicleController : public Component {
    CB_COMPONENT(VehicleController)
public:
    // Engine and drivetrain.
    float maxEngineTorque = 10000;  // engine torque at full throttle, N*m at the crank
    float maxspeed = 120;           // top speed in km/h that the engine respects
    float minEngineRPM = 700;
    float maxEngineRPM = 2600;
    std::vector<float> gearRatios{6.5f, 3.9f, 2.4f, 1.6f, 1.15f, 0.85f};
    float finalDrive = 4.1f;
    float maxSteerAngle = 35;       // degrees at the front wheels
    float brakeTorque = 30000;      // N*m over all wheels at full brake
    float handbrakeTorque = 40000;
    float mass = 11000;             // kg
    Vec3 chassisSize{2.5f, 3.0f, 11.0f};
    float wheelRadius = 0.5f;

    // Fuel quantities, set per bus in the scene.
    bool fuelConsumption = false;   // the fuel step runs only while this is on
    float fuelTankCapacity = 62;    // litres
    float fuelTank = 62;            // litres in the tank
    float fuelConsumptionRate = 0.1f;
    float FillAmountFeul = 1;       // fuel in tank / capacity after the latest fuel step

    // Runs once per physics step while fuelConsumption is on, before the drivetrain; the game
    // installs its fuel step here.
    std::function<void(VehicleController&)> fuel_step;

    DriveInput input;               // this frame's driving input

    // Readings kept by the vehicle system.
    [[nodiscard]] float speed() const { return speed_kmh_; }          // km/h, never negative
    [[nodiscard]] float signed_speed() const { return signed_kmh_; }  // km/h, negative in reverse
    [[nodiscard]] float engineRPM() const { return engine_rpm_; }
    [[nodiscard]] int current_gear() const { return gear_; }           // -1 reverse, 0 neutral, 1..
    [[nodiscard]] bool engine_running() const { return engine_running_; }
    [[nodiscard]] float steer_angle() const { return steer_angle_; }  // degrees, current

    // State written by the vehicle system.
    float speed_kmh_ = 0;
    float signed_kmh_ = 0;
    float engine_rpm_ = 0;
    int gear_ = 1;
    bool engine_running_ = true;
    float steer_angle_ = 0;
};

// The chase camera rig. Its first child is the camera view object.
class VehicleCamera : public Component {
    CB_COMPONENT(VehicleCamera)
public:
    static inline Ref<VehicleCamera> instance;

    Ref<Object> playerCar;          // the bus it follows
    float distance = 14;            // metres behind the bus
    float height = 4.5f;            // metres above it
    float orbitX = 180;             // yaw around the bus, degrees (180: behind, looking ahead)
    float orbitY = 0;               // orbit pitch, degrees
    float direction = 1;            // 1 looking ahead, -1 looking back
    float smoothing = 6;            // how fast it catches up, 1/s
    Ref<Object> BusControls;        // the on-screen driving controls, hidden in the boarding view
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
};

// A steering wheel dragged round by the pointer; its angle returns to centre when released.
class SteeringWheel : public Component {
    CB_COMPONENT(SteeringWheel)
public:
    float maxAngle = 270;           // degrees each way
    float returnSpeed = 400;        // degrees/s back to centre
    float angle = 0;                // current angle
    bool held = false;
    [[nodiscard]] float steer() const { return maxAngle > 0 ? angle / maxAngle : 0; }
};

// A thumb stick: x steers, y drives (up) and brakes (down).
class Joystick : public Component {
    CB_COMPONENT(Joystick)
public:
    Vec2 value{};                   // -1..1 each
    bool held = false;
};

// Chooses the on-screen controls and turns their state into the bus's driving input.
// Modes: 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick. Keyboard driving works in all.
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

    int mode_ = 0;
};

}  // namespace cb
