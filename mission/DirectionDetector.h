// DirectionDetector: lights light 1 while its own forward direction is within 95 degrees of the
// reference object's, and light 2 beyond that.
#pragma once

#include "platform/core.h"
#include "platform/render.h"

class DirectionDetector : public cb::Component {
    CB_COMPONENT(DirectionDetector)
public:
    cb::Ref<cb::Object> TargetObject;  // the reference object
    float angle = 0;                   // degrees, 0 to 180, as last measured
    cb::Ref<cb::Light> DirectionLight_1;
    cb::Ref<cb::Light> DirectionLight_2;

protected:
    void on_frame() override;
};

// The unsigned angle in degrees, 0 to 180, between two directions (0 when either is zero).
[[nodiscard]] float unsigned_angle(cb::Vec3 from, cb::Vec3 to);
