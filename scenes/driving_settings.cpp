/*
 * Reads, changes and applies the steering preferences. The store is the only link between the
 * panel and the driving scenes: the panel keeps no copy, so each button works on the stored value
 * and then redraws from it. A driving scene copies the values into its controls and vehicle once,
 * in on_start, so a later change waits for the next start.
 */
#include "scenes/driving_settings.h"

#include <algorithm>
#include <string>

namespace citybus::scenes {

std::int32_t stored_steer_sensitivity(const cb::Prefs& prefs, cb::Log& log) {
    if (!prefs.has_key(kSteerSensitivityKey)) return kSteerDefault;
    const std::int32_t v = prefs.get_int(kSteerSensitivityKey, kSteerDefault);
    if (v >= kSteerLeast && v <= kSteerMost) return v;
    // The bad value stays in the store, so the warning comes again at each read until a step
    // overwrites it.
    log.warning("\"" + std::string(kSteerSensitivityKey) + "\" holds " + std::to_string(v) + ", not " +
                std::to_string(kSteerLeast) + " to " + std::to_string(kSteerMost) + ": steering at " +
                std::to_string(kSteerDefault) + "%");
    return kSteerDefault;
}

bool stored_steer_assist(const cb::Prefs& prefs) { return prefs.get_int(kSteerAssistKey) == 1; }

void steering_settings::on_start() { show(); }

void steering_settings::Softer() { step(-kSteerStep); }
void steering_settings::Sharper() { step(kSteerStep); }

void steering_settings::SwitchAssist() {
    // Anything but 1 counts as off, so a stored 7 becomes 1 here.
    world().prefs().set_int(kSteerAssistKey, stored_steer_assist(world().prefs()) ? 0 : 1);
    show();
}

void steering_settings::step(std::int32_t by) {
    const std::int32_t now = stored_steer_sensitivity(world().prefs(), world().log());
    // At 200, Sharper is clamped back to 200 and writes nothing. A stored 500 has been read as
    // 100, so Sharper replaces it with 125.
    const std::int32_t next = std::clamp(now + by, kSteerLeast, kSteerMost);
    if (next != now || !world().prefs().has_key(kSteerSensitivityKey))
        world().prefs().set_int(kSteerSensitivityKey, next);
    show();
}

void steering_settings::show() {
    if (cb::Text* t = sensitivity_text.get())
        t->text = std::to_string(stored_steer_sensitivity(world().prefs(), world().log())) + "%";
    if (cb::Text* t = assist_text.get()) t->text = stored_steer_assist(world().prefs()) ? "ASSIST ON" : "ASSIST OFF";
}

const cb::OperationTable& steering_settings::operations() const {
    static const cb::OperationTable table{cb::op("Softer", &steering_settings::Softer),
                                          cb::op("Sharper", &steering_settings::Sharper),
                                          cb::op("SwitchAssist", &steering_settings::SwitchAssist)};
    return table;
}

void stored_driving_settings::on_start() {
    // The percentage becomes a factor: 125 gives 1.25.
    if (cb::MobileControls* c = controls.get())
        c->steerSensitivity = static_cast<float>(stored_steer_sensitivity(world().prefs(), world().log())) / 100.0f;
    if (cb::VehicleController* v = vehicle.get()) v->steerAssist = stored_steer_assist(world().prefs());
}

}  // namespace citybus::scenes
