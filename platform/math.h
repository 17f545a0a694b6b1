// Small value types for positions, rotations and colours.
//
// Space is left-handed with Y up: +X is right, +Y is up, +Z is forward. Angles given to or read
// from the engine are in degrees; an Euler rotation (x, y, z) turns first about Z, then X, then Y.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cb {

struct Vec2 {
    float x = 0;
    float y = 0;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    constexpr Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
    [[nodiscard]] constexpr float length_squared() const { return x * x + y * y + z * z; }
    // The unit vector in this direction, or zero for a (near) zero vector.
    [[nodiscard]] Vec3 normalized() const {
        const float l = length();
        return l > 1e-6f ? *this / l : zero();
    }
};

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// A rotation as a unit quaternion.
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Rotation of `degrees` about `axis` (need not be unit length).
    static Quat angle_axis(float degrees, Vec3 axis) {
        const Vec3 n = axis.normalized();
        const float half = degrees * kDegToRad * 0.5f;
        const float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    // Euler angles in degrees: about Z first, then X, then Y.
    static Quat euler(float x_deg, float y_deg, float z_deg) {
        return angle_axis(y_deg, Vec3::up()) * angle_axis(x_deg, Vec3::right()) * angle_axis(z_deg, Vec3::forward());
    }
    static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }

    // The rotation that turns +Z toward `forward` with +Y as close to `up` as it can be.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

    friend constexpr Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend constexpr Vec3 operator*(Quat q, Vec3 v) {
        const Vec3 u{q.x, q.y, q.z};
        const Vec3 t = cross(u, v) * 2.0f;
        return v + t * q.w + cross(u, t);
    }
    friend constexpr bool operator==(Quat a, Quat b) = default;

    [[nodiscard]] constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quat normalized() const {
        const float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : identity();
    }
    // Euler angles in degrees, each in [0, 360), inverse of euler().
    [[nodiscard]] Vec3 euler_angles() const;
};

// The angle in degrees between two rotations, in [0, 180].
inline float angle_between(Quat a, Quat b) {
    const float d = std::min(std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

inline Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f.length_squared() == 0) return identity();
    Vec3 r = cross(up, f).normalized();
    if (r.length_squared() == 0) r = cross(Vec3::forward(), f).normalized();  // forward is along up
    const Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

inline Vec3 Quat::euler_angles() const {
    // Matrix entries needed for the Y-X-Z decomposition.
    const Vec3 f = *this * Vec3::forward();
    const Vec3 u = *this * Vec3::up();
    const Vec3 r = *this * Vec3::right();
    const float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey = 0;
    float ez = 0;
    if (std::abs(sx) < 0.9999f) {
        ey = std::atan2(f.x, f.z);
        ez = std::atan2(r.y, u.y);
    } else {  // looking straight up or down: fold the roll into the yaw
        ey = std::atan2(-r.z, r.x);
    }
    auto wrap = [](float rad) {
        float d = rad * kRadToDeg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        return d >= 360.0f ? 0.0f : d;
    };
    ex = wrap(ex);
    return {ex, wrap(ey), wrap(ez)};
}

// A half-line from `origin` along `direction`.
struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1};
};

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    friend constexpr bool operator==(Color, Color) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

constexpr Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace cb
