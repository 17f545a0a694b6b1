// LightBehaviorAuto: a light whose brightness follows a curve, cycle after cycle, in game time.
#pragma once

#include "platform/core.h"
#include "platform/curve.h"
#include "platform/render.h"

class LightBehaviorAuto : public cb::Component {
    CB_COMPONENT(LightBehaviorAuto)
public:
    cb::Curve LightCurve;   // brightness over one cycle, at normalised time 0 to 1
    float GraphScaleX = 0;  // seconds a cycle lasts (> 0)
    float GraphScaleY = 0;  // divides the curve's value (not 0)
    float startTime = 0;    // game time at which the current cycle began
    cb::Ref<cb::Light> lightSource;

protected:
    void on_enable() override;
    void on_start() override;
    void on_frame() override;
};
