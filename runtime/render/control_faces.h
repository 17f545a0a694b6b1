// The faces of the on-screen driving controls that are more than a picture: the steering wheel
// (rim, three spokes and a hub, turned by its angle, with a mark at its top) and the thumb stick
// (a base ring with a cross of guides and the knob where the thumb holds it).
#pragma once

#include "platform/vehicle.h"
#include "runtime/interface/layout.h"

struct ImDrawList;

namespace cb::render {

// `scale` is window pixels per interface pixel (the stick's reach is in interface pixels).
void draw_steering_wheel(ImDrawList& list, const ScreenRect& rect, const SteeringWheel& wheel, float opacity);
void draw_joystick(ImDrawList& list, const ScreenRect& rect, const Joystick& stick, float scale, float opacity);

}  // namespace cb::render
