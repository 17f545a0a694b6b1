/*
 * Each frame on_frame has unsigned_angle compare the two forward directions, keeps the result in
 * angle and switches the lights by it; without a reference object all three stay as they are.
 */
#include "mission/DirectionDetector.h"

#include <cmath>

namespace {
constexpr float kTurnedAwayDegrees = 95;
}

float unsigned_angle(cb::Vec3 from, cb::Vec3 to) {
    const double ax = from.x, ay = from.y, az = from.z;
    const double bx = to.x, by = to.y, bz = to.z;
    const double dot = ax * bx + ay * by + az * bz;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (dot == 0 && cross == 0) return 0;
    // The arc tangent of cross length and dot needs no unit vectors and stays accurate near 0 and
    // 180 degrees, where an arc cosine would not.
    return static_cast<float>(std::atan2(cross, dot) * 180.0 / 3.14159265358979323846);
}

void DirectionDetector::on_frame() {
    cb::Object* target = TargetObject.get();
    if (!target) return;
    angle = unsigned_angle(target->forward(), object().forward());
    const bool turned_away = angle > kTurnedAwayDegrees;
    if (cb::Light* one = DirectionLight_1.get()) one->object().set_active(!turned_away);
    if (cb::Light* two = DirectionLight_2.get()) two->object().set_active(turned_away);
}
