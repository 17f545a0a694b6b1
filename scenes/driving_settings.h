// The driver's steering settings, kept in the preference store so that they hold in every
// driving scene and after a restart: how strongly the on-screen steering turns the bus, and the
// low-speed steering assist. The settings panel changes them; the driving scenes read them when
// they start.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

// Steering sensitivity in percent, kSteerLeast to kSteerMost in steps of kSteerStep; absent
// means 100.
inline constexpr std::string_view kSteerSensitivityKey = "SteerSensitivity";
// 1: the low-speed steering assist is on; absent or 0: off.
inline constexpr std::string_view kSteerAssistKey = "SteerAssist";
inline constexpr std::int32_t kSteerDefault = 100;
inline constexpr std::int32_t kSteerLeast = 50;
inline constexpr std::int32_t kSteerMost = 200;
inline constexpr std::int32_t kSteerStep = 25;

// The stored sensitivity in percent: 100 when absent; a value outside the range (a damaged or
// hand-edited store) is one warning and 100.
[[nodiscard]] std::int32_t stored_steer_sensitivity(const cb::Prefs& prefs, cb::Log& log);
[[nodiscard]] bool stored_steer_assist(const cb::Prefs& prefs);

// The settings panel's steering row: "Softer" and "Sharper" step the sensitivity, "SwitchAssist"
// turns the assist on or off; each writes the store and shows the new value.
class steering_settings : public cb::Component {
    CB_COMPONENT(steering_settings)
public:
    cb::Ref<cb::Text> sensitivity_text;  // "100%"
    cb::Ref<cb::Text> assist_text;       // "ASSIST ON" / "ASSIST OFF"

    void Softer();
    void Sharper();
    void SwitchAssist();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;

private:
    void step(std::int32_t by);
    void show();
};

// Gives a driving scene's controls and buses the stored settings when they start: the
// sensitivity to `controls`, the assist to `vehicle` (whichever is set).
class stored_driving_settings : public cb::Component {
    CB_COMPONENT(stored_driving_settings)
public:
    cb::Ref<cb::MobileControls> controls;
    cb::Ref<cb::VehicleController> vehicle;

protected:
    void on_start() override;
};

}  // namespace citybus::scenes
