#include "world/LightBehaviorAuto.h"

void LightBehaviorAuto::on_enable() { startTime = static_cast<float>(world().game_clock()); }

void LightBehaviorAuto::on_start() { lightSource = object().get<cb::Light>(); }

void LightBehaviorAuto::on_frame() {
    const auto now = static_cast<float>(world().game_clock());
    const float elapsed = now - startTime;
    // A run-out cycle starts the next one, but this frame still shows the value past its end.
    if (elapsed > GraphScaleX) startTime = now;
    if (cb::Light* light = lightSource.get())
        light->intensity = LightCurve.evaluate(elapsed / GraphScaleX) / GraphScaleY;
}
