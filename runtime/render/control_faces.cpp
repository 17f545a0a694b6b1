/*
 * Draws the steering wheel and the thumb stick as plain shapes on an ImGui draw list, with no
 * texture. Both are centred in their rectangle and sized by half its shorter side, so they stay
 * circular in an oblong one. Shapes added later cover earlier ones, so the order of the calls is
 * part of each face.
 */
#include "runtime/render/control_faces.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cb::render {

namespace {

constexpr float kDegToRadians = std::numbers::pi_v<float> / 180.0f;

ImU32 colour(float r, float g, float b, float a) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::clamp(a, 0.0f, 1.0f)));
}

// A point `radius` from `c` at `degrees` clockwise from straight up (screen y grows downward).
ImVec2 around(ImVec2 c, float radius, float degrees) {
    // Sine goes to x and negated cosine to y, so with radius 10, 0 degrees gives (c.x, c.y - 10)
    // and 90 gives (c.x + 10, c.y).
    const float a = degrees * kDegToRadians;
    return {c.x + std::sin(a) * radius, c.y - std::cos(a) * radius};
}

}  // namespace

void draw_steering_wheel(ImDrawList& list, const ScreenRect& rect, const SteeringWheel& wheel, float opacity) {
    const Vec2 mid = rect.center();
    const ImVec2 c{mid.x, mid.y};
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    const float rim = radius * 0.14f;
    // A thick circle spreads half its width to each side of its radius, so the grip is stroked
    // along the rim's middle: at radius 100 the rim is 14, the ring 93, and the grip covers 86 to
    // 100.
    const float ring = radius - rim * 0.5f;
    const float turn = wheel.angle;
    const ImU32 grip = colour(0.10f, 0.11f, 0.13f, 0.92f * opacity);
    const ImU32 metal = colour(0.72f, 0.74f, 0.78f, 0.95f * opacity);
    constexpr int kSegments = 64;
    // The spokes: left, right and down, from the hub to the rim.
    for (const float spoke : {-90.0f, 90.0f, 180.0f})
        list.AddLine(around(c, radius * 0.2f, turn + spoke), around(c, ring, turn + spoke), metal, rim * 0.8f);
    // Comes after the spokes so that grip and hub cover their ends; the hub's 0.24 reaches past
    // the spokes' start at 0.2.
    list.AddCircle(c, ring, grip, kSegments, rim);
    list.AddCircle(c, ring + rim * 0.5f, metal, kSegments, std::max(1.0f, rim * 0.12f));
    list.AddCircle(c, ring - rim * 0.5f, metal, kSegments, std::max(1.0f, rim * 0.08f));
    list.AddCircleFilled(c, radius * 0.24f, grip, 32);
    list.AddCircle(c, radius * 0.24f, metal, 32, std::max(1.0f, rim * 0.2f));
    // The mark at the wheel's top shows how far it is turned.
    list.AddLine(around(c, ring - rim * 0.5f, turn), around(c, ring + rim * 0.5f, turn),
                 colour(1.0f, 0.72f, 0.1f, opacity), rim * 0.7f);
}

void draw_joystick(ImDrawList& list, const ScreenRect& rect, const Joystick& stick, float scale, float opacity) {
    const Vec2 mid = rect.center();
    const ImVec2 c{mid.x, mid.y};
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    const ImU32 base = colour(0.10f, 0.11f, 0.13f, 0.55f * opacity);
    const ImU32 edge = colour(0.85f, 0.87f, 0.9f, 0.8f * opacity);
    list.AddCircleFilled(c, radius, base, 48);
    list.AddCircle(c, radius, edge, 48, std::max(1.5f, radius * 0.04f));
    const float guide = radius * 0.7f;
    const ImU32 faint = colour(0.85f, 0.87f, 0.9f, 0.35f * opacity);
    list.AddLine({c.x - guide, c.y}, {c.x + guide, c.y}, faint, 1.5f);
    list.AddLine({c.x, c.y - guide}, {c.x, c.y + guide}, faint, 1.5f);
    // The knob, held within the base: up on screen is +y of the stick's value.
    const float reach = std::min(stick.radius * scale, radius * 0.62f);
    // A reach of at most 0.62 and a knob of 0.36 make 0.98 of the radius, so a push along one axis
    // stays inside the base.
    const ImVec2 knob{c.x + std::clamp(stick.value.x, -1.0f, 1.0f) * reach,
                      c.y - std::clamp(stick.value.y, -1.0f, 1.0f) * reach};
    const float size = radius * 0.36f;
    list.AddCircleFilled({knob.x, knob.y + size * 0.12f}, size, colour(0, 0, 0, 0.3f * opacity), 32);
    list.AddCircleFilled(knob, size, colour(0.2f, 0.22f, 0.26f, 0.95f * opacity), 32);
    list.AddCircle(knob, size * 0.7f, edge, 32, std::max(1.5f, size * 0.1f));
}

}  // namespace cb::render
