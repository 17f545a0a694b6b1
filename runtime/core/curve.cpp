/*
 * Interpolates smoothly between keys kept sorted by time. The constructor sorts them and add_key
 * inserts in place, because evaluate finds its segment by binary search; outside the keys' range
 * the end values hold.
 */
#include "platform/curve.h"

#include <algorithm>

namespace cb {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope is then flat.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void Curve::add_key(CurveKey key) {
    auto at =
        std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const CurveKey& k) { return t < k.time; });
    keys_.insert(at, key);
}

float Curve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The returns above keep hi off both ends, so hi - 1 is valid. With keys at 0, 2 and 5, time 3
    // gives b at 5, a at 2 and t = 1/3.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *hi;
    const CurveKey& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float t = (time - a.time) / dt;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Cubic Hermite with tangents scaled to the segment.
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * a.out_tangent * dt + (-2 * t3 + 3 * t2) * b.value +
           (t3 - t2) * b.in_tangent * dt;
}

}  // namespace cb
