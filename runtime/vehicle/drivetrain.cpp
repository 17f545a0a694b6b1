#include "runtime/vehicle/drivetrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace cb::runtime::drive {

namespace {
constexpr float kStoppedKmh = 1.0f;    // below this the bus counts as standing for reverse
constexpr float kPressed = 0.05f;      // an input above this counts as pressed
constexpr float kLaunchShare = 0.35f;  // share of the band the engine revs to with a slipping clutch
constexpr float kRpmResponse = 8;      // 1/s: how fast the engine speed follows its target
constexpr float kMsToRpm = 60.0f / (2.0f * std::numbers::pi_v<float>);

float ratio_of(const VehicleController& vc, int gear) {
    if (vc.gearRatios.empty() || gear == 0) return 0;
    const std::size_t i = gear < 0 ? 0 : std::min(static_cast<std::size_t>(gear - 1), vc.gearRatios.size() - 1);
    return std::abs(vc.gearRatios[i]);
}
}  // namespace

float torque_curve(float rpm, float max_rpm) {
    if (!(max_rpm > 0)) return 0;
    static constexpr std::array<std::pair<float, float>, 6> kCurve{
        {{0.0f, 0.6f}, {0.27f, 0.75f}, {0.46f, 1.0f}, {0.69f, 1.0f}, {1.0f, 0.8f}, {1.08f, 0.0f}}};
    const float f = std::max(rpm, 0.0f) / max_rpm;
    for (std::size_t i = 1; i < kCurve.size(); ++i) {
        const auto [x1, y1] = kCurve[i];
        if (f <= x1) {
            const auto [x0, y0] = kCurve[i - 1];
            return y0 + (y1 - y0) * (f - x0) / (x1 - x0);
        }
    }
    return 0;
}

float wheel_rpm(const VehicleController& vc, int gear, float forward_ms) {
    if (!(vc.wheelRadius > 0)) return 0;
    return std::abs(forward_ms) / vc.wheelRadius * kMsToRpm * ratio_of(vc, gear) * std::abs(vc.finalDrive);
}

Output step(const VehicleController& vc, VehicleReadings& state, bool driver, float forward_ms, float mass, float dt) {
    Output out;
    const DriveInput& in = vc.input;
    const float throttle = driver ? std::clamp(in.throttle, 0.0f, 1.0f) : 0.0f;
    const float brake = driver ? std::clamp(in.brake, 0.0f, 1.0f) : 0.0f;
    const float steer = driver ? std::clamp(in.steer, -1.0f, 1.0f) : 0.0f;
    const float kmh = forward_ms * 3.6f;
    const auto gears = static_cast<int>(vc.gearRatios.size());
    const bool running = vc.fuelTank > 0;  // an empty tank cuts the engine's fuel
    state.engine_running = running;

    // Direction: braking at a stop engages reverse; asking for throttle at a stop, forward.
    if (gears == 0) {
        state.gear = 0;
    } else if (driver) {
        if (state.gear >= 0 && brake > kPressed && throttle <= kPressed && kmh < kStoppedKmh) {
            state.gear = -1;
        } else if ((state.gear < 0 && throttle > kPressed && kmh > -kStoppedKmh) || state.gear == 0) {
            state.gear = 1;
        }
    }
    float drive = state.gear < 0 ? brake : throttle;
    float braking = state.gear < 0 ? throttle : brake;
    if (!driver) braking = 1;  // disabled: brakes to rest and holds there

    // Automatic gearbox.
    if (state.gear > 0) {
        state.gear = std::clamp(state.gear, 1, gears);
        if (state.shift_timer <= 0) {
            const float rpm = wheel_rpm(vc, state.gear, forward_ms);
            if (rpm > vc.upshiftRPM && state.gear < gears) {
                ++state.gear;
                state.shift_timer = vc.shiftTime;
            } else if (rpm < vc.downshiftRPM && state.gear > 1) {
                --state.gear;
            }
        }
    }
    const bool shifting = state.shift_timer > 0;
    state.shift_timer = std::max(0.0f, state.shift_timer - dt);

    // Engine speed: turned by the wheels, revved above them while the clutch slips.
    const float turned = wheel_rpm(vc, state.gear, forward_ms);
    const float band = std::max(vc.maxEngineRPM - vc.minEngineRPM, 0.0f);
    float target = 0;
    if (running) {
        const float slipping = vc.minEngineRPM + drive * kLaunchShare * band;
        target = std::clamp(std::max(turned, slipping), vc.minEngineRPM, vc.maxEngineRPM * 1.08f);
    }
    state.engine_rpm += (target - state.engine_rpm) * std::min(1.0f, dt * kRpmResponse);
    if (!running && state.engine_rpm < 1) state.engine_rpm = 0;

    // Drive force, cut at the top speed of the direction of travel.
    if (running && drive > 0 && braking <= kPressed && state.gear != 0 && !shifting && vc.wheelRadius > 0) {
        const float rpm = std::max(turned, vc.minEngineRPM);
        const float torque = vc.maxEngineTorque * torque_curve(rpm, vc.maxEngineRPM) * drive;
        float force = torque * ratio_of(vc, state.gear) * std::abs(vc.finalDrive) * vc.drivetrainGain / vc.wheelRadius;
        const float limit = (state.gear > 0 ? vc.maxspeed : vc.maxReverseSpeed) / 3.6f;
        const float along = state.gear > 0 ? forward_ms : -forward_ms;
        // Never more than brings the bus to its limit within this step.
        force = along >= limit ? 0.0f : std::min(force, (limit - along) * mass / std::max(dt, 1e-6f));
        out.drive_force = state.gear > 0 ? std::max(force, 0.0f) : -std::max(force, 0.0f);
    }
    out.brake = braking > kPressed ? braking : 0.0f;
    out.handbrake = driver && in.handbrake ? 1.0f : 0.0f;

    // Steering: fewer degrees at speed, turned at a finite rate.
    const float high = std::clamp(std::abs(kmh) / 100.0f, 0.0f, 1.0f);
    const float reach = vc.maxSteerAngle * (1.0f - (1.0f - std::clamp(vc.highSpeedSteer, 0.0f, 1.0f)) * high);
    float asked = steer;
    float turn = std::max(vc.steerSpeed, 0.0f) * dt;
    if (vc.steerAssist && vc.assistSpeed > 0) {
        const float low = 1.0f - std::clamp(std::abs(kmh) / vc.assistSpeed, 0.0f, 1.0f);
        asked = std::clamp(steer * (1.0f + std::max(vc.assistGain, 0.0f) * low), -1.0f, 1.0f);
        turn *= 1.0f + low;
    }
    const float wanted = asked * reach;
    state.steer_angle += std::clamp(wanted - state.steer_angle, -turn, turn);
    out.steer_angle = state.steer_angle;
    return out;
}

}  // namespace cb::runtime::drive
