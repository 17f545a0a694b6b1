// Curves: a value over time, through keys with tangents (cubic Hermite between keys).
#pragma once

#include <vector>

namespace cb {

struct CurveKey {
    float time = 0;
    float value = 0;
    float in_tangent = 0;
    float out_tangent = 0;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    // A straight line from (t0, v0) to (t1, v1).
    static Curve linear(float t0, float v0, float t1, float v1);

    // The value at `time`; before the first key and after the last the end values hold.
    [[nodiscard]] float evaluate(float time) const;
    [[nodiscard]] const std::vector<CurveKey>& keys() const { return keys_; }
    void add_key(CurveKey key);

private:
    std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace cb
