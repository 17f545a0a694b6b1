// Builds the game's models (buses, their wheel, traffic cars, street furniture) as glTF 2.0
// binary files:
//   make_models DIR           writes DIR/<name>.glb for every model
//   make_models --check DIR   fails unless DIR holds exactly those files
// Every model stands on the ground at its origin (y = 0), its front toward +Z, in metres; the
// buses fill the drivable bus's outline (2.5 m wide, 11 m long), whose physics is the vehicle's.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gltf_writer.h"
#include "output.h"

namespace {

using citybus::assets::MadeFile;
using citybus::assets::ModelWriter;
using citybus::assets::Rgba;
using citybus::assets::Vec;

constexpr Rgba kGlass{0.16f, 0.24f, 0.32f};
constexpr Rgba kDarkGlass{0.10f, 0.13f, 0.17f};
constexpr Rgba kTyre{0.07f, 0.07f, 0.08f};
constexpr Rgba kHub{0.68f, 0.70f, 0.72f};
// The lamps as they are when off, and what they shine in (models::lamp).
constexpr Rgba kHeadlight{0.80f, 0.80f, 0.76f}, kHeadlightLit{1.0f, 0.97f, 0.82f};
constexpr Rgba kTaillight{0.50f, 0.07f, 0.06f}, kBrakeLit{1.0f, 0.18f, 0.12f};
constexpr Rgba kIndicator{0.72f, 0.42f, 0.10f}, kIndicatorLit{1.0f, 0.70f, 0.10f};
constexpr Rgba kReverse{0.74f, 0.75f, 0.77f}, kReverseLit{1.0f, 1.0f, 0.97f};
constexpr Rgba kPlate{0.96f, 0.96f, 0.92f};
constexpr Rgba kBlack{0.08f, 0.08f, 0.09f};
constexpr Rgba kRubber{0.18f, 0.18f, 0.2f};
constexpr Rgba kSign{1.0f, 0.62f, 0.1f};

constexpr float kLift = 0.25f;    // the bus body's underside above the road
constexpr float kWidth = 2.5f;    // every bus
constexpr float kLength = 11.0f;  // every bus's outline
constexpr float kHalf = kLength / 2;
constexpr float kDoorZ = 3.5f;  // the boarding door's middle, on the right (+X) side

// One side's window band: panes between pillars from z0 to z1 at height y0..y1, on both sides;
// the right side leaves out the doors (their middles and widths).
void window_band(ModelWriter& m, float z0, float z1, float y0, float y1, float pane,
                 const std::vector<std::pair<float, float>>& doors, Rgba glass = kGlass) {
    const float pillar = 0.12f;
    for (float side : {-1.0f, 1.0f})
        for (float z = z0; z + pane <= z1 + 1e-3f; z += pane) {
            const float mid = z + pane / 2;
            bool door = false;
            for (auto [dz, dw] : doors) door = door || (side > 0 && std::abs(mid - dz) < dw / 2 + pane / 2 - 0.05f);
            if (door) continue;
            m.box(glass, {side * (kWidth / 2 + 0.01f), (y0 + y1) / 2, mid}, {0.04f, y1 - y0, pane - pillar});
        }
}

// A door on the right side: dark glass leaves in a frame, from the step to `top`.
void door(ModelWriter& m, float z, float width, float top) {
    m.box(kRubber, {kWidth / 2 + 0.015f, (kLift + 0.15f + top) / 2, z}, {0.03f, top - kLift - 0.15f, width + 0.12f});
    m.box(kDarkGlass, {kWidth / 2 + 0.03f, (kLift + 0.2f + top) / 2, z - width / 4},
          {0.03f, top - kLift - 0.3f, width / 2 - 0.06f});
    m.box(kDarkGlass, {kWidth / 2 + 0.03f, (kLift + 0.2f + top) / 2, z + width / 4},
          {0.03f, top - kLift - 0.3f, width / 2 - 0.06f});
}

// A number plate: light, with dark characters.
void number_plate(ModelWriter& m, Vec centre, bool rear) {
    m.box(kPlate, centre, {0.52f, 0.12f, 0.03f});
    const float out = rear ? -0.016f : 0.016f;
    for (int i = 0; i < 6; ++i)
        m.box(kBlack, {centre.x - 0.2f + 0.08f * static_cast<float>(i), centre.y, centre.z + out},
              {0.04f, 0.07f, 0.01f});
}

// Head, brake, reverse and indicator lamps, number plates, mirrors and bumpers, common to the
// buses; `front` is the z of the front face, `low` the height of the lamps. The lamps' materials
// are named for their roles (ModelWriter::lamp), +X being the driver's right.
void bus_fittings(ModelWriter& m, float front, float back, float low, Rgba bumper) {
    for (float side : {-1.0f, 1.0f}) {
        const std::string indicator = side > 0 ? "indicator_right" : "indicator_left";
        m.lamp("head", kHeadlight, kHeadlightLit, {side * 0.85f, low, front + 0.02f}, {0.42f, 0.22f, 0.05f});
        m.lamp(indicator, kIndicator, kIndicatorLit, {side * 1.13f, low, front + 0.02f}, {0.16f, 0.18f, 0.05f});
        m.lamp("brake", kTaillight, kBrakeLit, {side * 0.95f, low + 0.1f, back - 0.02f}, {0.3f, 0.45f, 0.05f});
        m.lamp(indicator, kIndicator, kIndicatorLit, {side * 0.95f, low + 0.45f, back - 0.02f}, {0.3f, 0.16f, 0.05f});
        m.lamp("reverse", kReverse, kReverseLit, {side * 0.6f, low - 0.05f, back - 0.02f}, {0.22f, 0.16f, 0.05f});
        // A mirror on an arm at the front corner, ahead of the windscreen.
        m.box(kBlack, {side * 1.35f, 2.3f, front - 0.25f}, {0.25f, 0.05f, 0.05f});
        m.box(kBlack, {side * 1.5f, 2.05f, front - 0.25f}, {0.06f, 0.45f, 0.2f});
    }
    m.box(bumper, {0, kLift + 0.2f, front + 0.06f}, {kWidth, 0.35f, 0.12f});
    m.box(bumper, {0, kLift + 0.2f, back - 0.06f}, {kWidth, 0.35f, 0.12f});
    number_plate(m, {0, kLift + 0.2f, front + 0.13f}, false);
    number_plate(m, {0, low - 0.05f, back - 0.02f}, true);
    // The engine's grille across the back, above the lamps.
    for (int i = 0; i < 4; ++i)
        m.box(kRubber, {0, low + 0.42f + 0.1f * static_cast<float>(i), back - 0.015f}, {1.2f, 0.05f, 0.03f});
}

ModelWriter city_bus() {
    ModelWriter m;
    const Rgba body{0.95f, 0.78f, 0.10f}, trim{0.15f, 0.15f, 0.18f};
    const float top = kLift + 3.0f;
    m.box(body, {0, (kLift + top) / 2, 0}, {kWidth, top - kLift, kLength});
    m.box(trim, {0, kLift + 0.35f, 0}, {kWidth + 0.04f, 0.3f, kLength + 0.02f});
    window_band(m, -kHalf + 0.4f, kHalf - 0.4f, 1.45f, 2.75f, 1.3f, {{kDoorZ, 1.3f}, {-0.6f, 1.3f}});
    door(m, kDoorZ, 1.2f, 2.85f);
    door(m, -0.6f, 1.2f, 2.85f);
    m.box(kGlass, {0, 1.95f, kHalf + 0.01f}, {kWidth - 0.25f, 1.7f, 0.04f});     // windscreen
    m.box(kGlass, {0, 2.05f, -kHalf - 0.01f}, {kWidth - 0.6f, 0.9f, 0.04f});     // rear window
    m.box(kSign, {0, 3.0f, kHalf + 0.02f}, {1.7f, 0.3f, 0.04f});                 // destination sign
    m.box({0.85f, 0.86f, 0.88f}, {0, top + 0.18f, -1.5f}, {1.6f, 0.36f, 2.6f});  // air conditioning
    bus_fittings(m, kHalf, -kHalf, kLift + 0.55f, trim);
    return m;
}

ModelWriter school_bus() {
    ModelWriter m;
    const Rgba body{1.0f, 0.62f, 0.05f}, stripe{0.1f, 0.1f, 0.1f};
    const float top = kLift + 2.9f, bonnet = 1.5f;  // the bonnet stands out 1.5 m ahead of the box
    const float cab = kHalf - bonnet;
    m.tapered_box(body, {0, (kLift + top) / 2, -bonnet / 2}, {kWidth, top - kLift, kLength - bonnet}, 0.12f, 0.05f);
    m.tapered_box(body, {0, kLift + 0.7f, cab + bonnet / 2}, {kWidth - 0.3f, 1.4f, bonnet}, 0.15f, 0.1f);
    m.box(kBlack, {0, kLift + 0.75f, kHalf + 0.01f}, {1.4f, 0.7f, 0.04f});  // grille
    for (float y : {kLift + 0.55f, kLift + 1.1f, 2.75f})
        m.box(stripe, {0, y, -bonnet / 2}, {kWidth + 0.03f, 0.09f, kLength - bonnet + 0.02f});
    window_band(m, -kHalf + 0.3f, cab - 0.2f, 1.6f, 2.6f, 0.85f, {{kDoorZ - 0.5f, 0.9f}});
    door(m, kDoorZ - 0.5f, 0.9f, 2.75f);
    m.box(kGlass, {0, 2.1f, cab + 0.01f}, {kWidth - 0.3f, 1.0f, 0.04f});
    // The emergency door at the back: two panes over its panel.
    for (float side : {-1.0f, 1.0f}) m.box(kGlass, {side * 0.3f, 2.1f, -kHalf - 0.01f}, {0.5f, 0.8f, 0.04f});
    m.box({0.85f, 0.1f, 0.1f}, {-kWidth / 2 - 0.05f, 1.5f, cab - 0.6f}, {0.04f, 0.45f, 0.45f});  // stop sign arm
    for (float side : {-1.0f, 1.0f})
        m.box({0.95f, 0.2f, 0.1f}, {side * 0.9f, top - 0.15f, cab + 0.02f}, {0.25f, 0.2f, 0.05f});
    bus_fittings(m, kHalf, -kHalf, kLift + 0.6f, stripe);
    return m;
}

ModelWriter coach() {
    ModelWriter m;
    const Rgba body{0.20f, 0.40f, 0.85f}, trim{0.90f, 0.90f, 0.95f};
    const float top = kLift + 3.2f;
    m.tapered_box(body, {0, (kLift + 1.4f) / 2, 0}, {kWidth, 1.4f - kLift, kLength}, 0, 0);
    m.tapered_box(body, {0, (1.4f + top) / 2, -0.1f}, {kWidth, top - 1.4f, kLength - 0.2f}, 0.1f, 0.45f);
    m.box(trim, {0, 1.45f, 0}, {kWidth + 0.03f, 0.1f, kLength + 0.01f});
    // Luggage bays low down the sides.
    for (float z : {-3.2f, -1.0f, 1.2f})
        for (float side : {-1.0f, 1.0f})
            m.box({0.14f, 0.28f, 0.6f}, {side * (kWidth / 2 + 0.01f), 0.85f, z}, {0.03f, 0.8f, 2.0f});
    window_band(m, -kHalf + 0.6f, kHalf - 0.9f, 1.75f, 3.05f, 1.6f, {{kDoorZ + 0.7f, 1.0f}}, kDarkGlass);
    door(m, kDoorZ + 0.7f, 1.0f, 3.0f);
    // The rear window, raked as the back is.
    m.tapered_box(kGlass, {0, 2.5f, -kHalf + 0.22f}, {kWidth - 0.5f, 0.9f, 0.2f}, 0, 0.2f);
    m.tapered_box(kDarkGlass, {0, 2.35f, kHalf - 0.12f}, {kWidth - 0.15f, 1.8f, 0.18f}, 0.05f,
                  0.15f);  // raked windscreen
    bus_fittings(m, kHalf, -kHalf, kLift + 0.6f, trim);
    return m;
}

ModelWriter double_decker() {
    ModelWriter m;
    const Rgba body{0.80f, 0.10f, 0.12f}, cream{0.95f, 0.90f, 0.80f};
    const float top = kLift + 4.2f;
    m.tapered_box(body, {0, (kLift + top) / 2, 0}, {kWidth, top - kLift, kLength}, 0.06f, 0.06f);
    m.box(cream, {0, 2.55f, 0}, {kWidth + 0.03f, 0.25f, kLength + 0.02f});  // the band between the decks
    window_band(m, -kHalf + 0.4f, kHalf - 0.5f, 1.3f, 2.3f, 1.25f, {{kDoorZ, 1.2f}});
    window_band(m, -kHalf + 0.4f, kHalf - 0.3f, 2.85f, 3.85f, 1.25f, {});
    door(m, kDoorZ, 1.2f, 2.35f);
    m.box(kGlass, {0, 1.75f, kHalf + 0.01f}, {kWidth - 0.3f, 1.2f, 0.04f});  // lower windscreen
    m.box(kGlass, {0, 3.35f, kHalf + 0.01f}, {kWidth - 0.3f, 0.9f, 0.04f});  // upper deck's front
    m.box(kSign, {0, 2.55f, kHalf + 0.03f}, {1.6f, 0.22f, 0.04f});
    for (float y : {1.85f, 3.35f}) m.box(kGlass, {0, y, -kHalf - 0.01f}, {kWidth - 0.5f, 0.8f, 0.04f});  // rear
    bus_fittings(m, kHalf, -kHalf, kLift + 0.55f, kBlack);
    return m;
}

ModelWriter airport_shuttle() {
    ModelWriter m;
    const Rgba body{0.92f, 0.94f, 0.96f}, green{0.10f, 0.60f, 0.45f};
    const float top = kLift + 2.8f;
    m.tapered_box(body, {0, (kLift + top) / 2, 0}, {kWidth, top - kLift, kLength}, 0.2f, 0.35f);
    m.box(green, {0, kLift + 0.3f, 0}, {kWidth + 0.03f, 0.4f, kLength + 0.02f});
    // Tall panes down to the low floor, two wide doors.
    window_band(m, -kHalf + 0.6f, kHalf - 0.6f, 0.95f, 2.6f, 1.6f, {{kDoorZ, 1.8f}, {-1.5f, 1.8f}});
    door(m, kDoorZ, 1.7f, 2.65f);
    door(m, -1.5f, 1.7f, 2.65f);
    m.tapered_box(kGlass, {0, 1.85f, kHalf - 0.15f}, {kWidth - 0.3f, 1.9f, 0.2f}, 0.1f, 0.12f);
    m.box(green, {0, top + 0.12f, 0}, {1.2f, 0.24f, 4.0f});
    m.box(kGlass, {0, 2.05f, -kHalf - 0.01f},
          {kWidth - 0.8f, 0.8f, 0.04f});  // rear window  // a roof pod in the airport's colour
    bus_fittings(m, kHalf, -kHalf, kLift + 0.75f, green);
    return m;
}

// A bus wheel about its axle, the hub cap on its +X face (mirror it for the left side).
ModelWriter bus_wheel() {
    ModelWriter m;
    m.cylinder_x(kTyre, {0, 0, 0}, 0.5f, 0.42f, 16);
    m.cylinder_x(kHub, {0.215f, 0, 0}, 0.28f, 0.02f, 12);
    return m;
}

// A traffic car: body, glass house, lamps and four wheels. `length`, `roof` and `boot` shape it.
ModelWriter car(Rgba paint, float length, float height, float cabin_from, float cabin_to, bool van) {
    ModelWriter m;
    const float w = 1.8f, lift = 0.3f, belt = van ? height - 0.2f : 0.95f;
    m.tapered_box(paint, {0, (lift + belt) / 2, 0}, {w, belt - lift, length}, 0.03f, 0.1f);
    if (!van) {
        const float mid = (cabin_from + cabin_to) / 2;
        m.tapered_box(paint, {0, (belt + height) / 2, mid}, {w - 0.12f, height - belt, cabin_to - cabin_from}, 0.12f,
                      0.4f);
        for (float side : {-1.0f, 1.0f})
            m.tapered_box(kGlass, {side * (w / 2 - 0.07f), belt + (height - belt) * 0.45f, mid},
                          {0.04f, (height - belt) * 0.7f, cabin_to - cabin_from - 0.8f}, 0, 0.2f);
        m.box(kGlass, {0, belt + (height - belt) * 0.45f, cabin_to - 0.22f}, {w - 0.4f, (height - belt) * 0.7f, 0.04f});
        m.box(kGlass, {0, belt + (height - belt) * 0.45f, cabin_from + 0.22f},
              {w - 0.4f, (height - belt) * 0.7f, 0.04f});
    } else {
        for (float side : {-1.0f, 1.0f})
            m.box(kGlass, {side * (w / 2 + 0.005f), height - 0.75f, length / 2 - 1.1f}, {0.03f, 0.6f, 1.0f});
        m.box(kGlass, {0, height - 0.75f, length / 2 + 0.005f}, {w - 0.3f, 0.7f, 0.03f});
    }
    for (float side : {-1.0f, 1.0f}) {
        m.lamp("head", kHeadlight, kHeadlightLit, {side * 0.6f, lift + 0.35f, length / 2 + 0.01f},
               {0.35f, 0.15f, 0.04f});
        m.lamp("brake", kTaillight, kBrakeLit, {side * 0.65f, lift + 0.4f, -length / 2 - 0.01f}, {0.3f, 0.15f, 0.04f});
        // Few-sided wheels: forty cars of them are drawn at once.
        for (float z : {length / 2 - 0.85f, -length / 2 + 0.8f}) {
            m.cylinder_x(kTyre, {side * (w / 2 - 0.08f), 0.32f, z}, 0.32f, 0.24f, 8);
            m.box(kHub, {side * (w / 2 + 0.045f), 0.32f, z}, {0.02f, 0.24f, 0.24f});
        }
    }
    m.box(kBlack, {0, lift + 0.12f, length / 2 + 0.02f}, {w, 0.16f, 0.06f});
    m.box(kBlack, {0, lift + 0.12f, -length / 2 - 0.02f}, {w, 0.16f, 0.06f});
    return m;
}

ModelWriter tree(float height, Rgba leaves) {
    ModelWriter m;
    m.cylinder_y({0.40f, 0.27f, 0.16f}, {0, 0, 0}, 0.16f, height * 0.45f, 7);
    m.ball(leaves, {0, height * 0.62f, 0}, {height * 0.3f, height * 0.33f, height * 0.3f});
    m.ball({leaves.r * 0.85f, leaves.g * 0.9f, leaves.b * 0.85f}, {height * 0.12f, height * 0.8f, -0.1f},
           {height * 0.2f, height * 0.2f, height * 0.2f});
    return m;
}

ModelWriter pine(float height) {
    ModelWriter m;
    m.cylinder_y({0.38f, 0.25f, 0.15f}, {0, 0, 0}, 0.14f, height * 0.3f, 6);
    const Rgba needles{0.16f, 0.42f, 0.24f};
    m.cone_y(needles, {0, height * 0.22f, 0}, height * 0.28f, height * 0.5f, 9);
    m.cone_y(needles, {0, height * 0.5f, 0}, height * 0.2f, height * 0.5f, 9);
    return m;
}

ModelWriter bench() {
    ModelWriter m;
    const Rgba wood{0.62f, 0.42f, 0.24f}, iron{0.2f, 0.22f, 0.24f};
    for (float x : {-0.75f, 0.75f}) {
        m.box(iron, {x, 0.22f, 0}, {0.06f, 0.44f, 0.45f});
        m.box(iron, {x, 0.65f, -0.2f}, {0.06f, 0.45f, 0.05f});
    }
    for (float z : {-0.12f, 0.02f, 0.16f}) m.box(wood, {0, 0.46f, z}, {1.8f, 0.04f, 0.11f});
    for (float y : {0.62f, 0.78f}) m.box(wood, {0, y, -0.22f}, {1.8f, 0.11f, 0.04f});
    return m;
}

// A bus-stop shelter: its back toward +X (away from the road), open toward -X (the kerb), a
// roof, glass walls and a bench, with the stop's sign on a post at its front (+Z) kerb corner.
ModelWriter shelter() {
    ModelWriter m;
    const Rgba frame{0.30f, 0.33f, 0.38f}, glass{0.62f, 0.78f, 0.88f, 0.55f}, seat{0.62f, 0.42f, 0.24f};
    m.box(frame, {0, 2.55f, 0}, {1.9f, 0.12f, 4.8f});
    for (float z : {-2.3f, 2.3f})
        for (float x : {-0.85f, 0.85f}) m.box(frame, {x, 1.25f, z}, {0.08f, 2.5f, 0.08f});
    m.box(glass, {0.85f, 1.3f, 0}, {0.04f, 2.2f, 4.5f});
    m.box(glass, {0, 1.3f, -2.3f}, {1.6f, 2.2f, 0.04f});
    m.box({0.2f, 0.45f, 0.75f}, {0.83f, 1.7f, 1.3f}, {0.05f, 1.4f, 1.1f});  // a route map
    m.box(seat, {0.6f, 0.48f, 0}, {0.4f, 0.05f, 3.0f});
    // The sign: a post with a round green face carrying a white bus.
    m.cylinder_y(frame, {-0.9f, 0, 2.8f}, 0.05f, 3.0f, 8);
    m.cylinder_x({0.1f, 0.55f, 0.3f}, {-0.9f, 3.05f, 2.8f}, 0.32f, 0.05f, 14);
    for (float x : {-0.94f, -0.86f}) m.box({0.96f, 0.96f, 0.96f}, {x, 3.05f, 2.8f}, {0.02f, 0.18f, 0.34f});
    return m;
}

ModelWriter lamp_post() {
    ModelWriter m;
    const Rgba iron{0.26f, 0.28f, 0.30f};
    m.cylinder_y(iron, {0, 0, 0}, 0.14f, 0.6f, 8);
    m.cylinder_y(iron, {0, 0.6f, 0}, 0.08f, 5.5f, 8);
    m.box(iron, {0, 6.05f, 0.45f}, {0.1f, 0.1f, 1.0f});
    m.box(iron, {0, 6.0f, 0.95f}, {0.34f, 0.14f, 0.5f});
    m.box({1.0f, 0.93f, 0.72f}, {0, 5.92f, 0.95f}, {0.26f, 0.03f, 0.42f});
    return m;
}

ModelWriter fuel_pump() {
    ModelWriter m;
    const Rgba red{0.85f, 0.15f, 0.12f}, white{0.95f, 0.95f, 0.95f};
    m.box({0.6f, 0.6f, 0.62f}, {0, 0.08f, 0}, {0.9f, 0.16f, 1.2f});
    m.box(red, {0, 0.95f, 0}, {0.55f, 1.6f, 0.85f});
    m.box(white, {0, 1.6f, 0}, {0.57f, 0.3f, 0.87f});
    for (float x : {-0.29f, 0.29f}) {
        m.box(kDarkGlass, {x, 1.2f, 0}, {0.02f, 0.3f, 0.5f});
        m.box(kBlack, {x * 1.1f, 0.9f, 0.25f}, {0.06f, 0.25f, 0.08f});
    }
    return m;
}

ModelWriter fuel_canopy() {
    ModelWriter m;
    const Rgba white{0.93f, 0.93f, 0.96f}, red{0.85f, 0.15f, 0.12f}, post{0.7f, 0.7f, 0.72f};
    m.box(white, {0, 5.2f, 0}, {7.0f, 0.4f, 14.0f});
    m.box(red, {0, 4.95f, 0}, {7.05f, 0.12f, 14.05f});
    for (float z : {-5.0f, 5.0f}) m.box(post, {1.2f, 2.5f, z}, {0.35f, 5.0f, 0.35f});
    return m;
}

// A figure's body from the hips to the shoulders, its origin at the body's middle (1.14 m above
// the feet): clothes in white, which the figure's material colours, with darker trim.
ModelWriter torso(float shoulders, float waist, float depth, bool coat) {
    ModelWriter m;
    const Rgba cloth{1, 1, 1}, trim{0.55f, 0.55f, 0.58f}, skin{0.93f, 0.78f, 0.62f};
    m.tapered_box(cloth, {0, 0.02f, 0}, {shoulders, 0.6f, depth}, (shoulders - waist) / 2, 0.02f);
    m.box(skin, {0, 0.36f, 0}, {0.12f, 0.1f, 0.12f});              // the neck
    m.box(trim, {0, 0.31f, 0.02f}, {0.22f, 0.04f, depth * 0.9f});  // collar
    if (coat) {
        m.tapered_box(cloth, {0, -0.38f, 0}, {waist + 0.14f, 0.3f, depth + 0.06f}, -0.04f, 0);  // the skirts
        for (float y : {0.15f, 0.0f, -0.15f, -0.3f}) m.box(trim, {0, y, depth / 2 + 0.035f}, {0.04f, 0.04f, 0.01f});
    } else {
        m.box(trim, {0, -0.26f, 0}, {waist + 0.02f, 0.07f, depth + 0.02f});  // belt
    }
    return m;
}

// A head, its origin at its middle (1.64 m above the feet), with its hair.
ModelWriter head(Rgba hair, int style) {
    ModelWriter m;
    const Rgba skin{0.93f, 0.78f, 0.62f}, eyes{0.12f, 0.12f, 0.14f};
    m.ball(skin, {0, 0, 0}, {0.15f, 0.16f, 0.15f});
    for (float x : {-0.05f, 0.05f}) m.box(eyes, {x, 0.02f, 0.145f}, {0.03f, 0.03f, 0.01f});
    if (style == 0) {  // short
        m.ball(hair, {0, 0.05f, -0.015f}, {0.158f, 0.13f, 0.158f});
    } else if (style == 1) {  // long, down the back
        m.ball(hair, {0, 0.05f, -0.02f}, {0.162f, 0.135f, 0.162f});
        m.box(hair, {0, -0.08f, -0.1f}, {0.28f, 0.3f, 0.08f});
    } else {  // a cap with its peak
        m.ball(hair, {0, 0.07f, 0}, {0.16f, 0.11f, 0.16f});
        m.box(hair, {0, 0.05f, 0.17f}, {0.22f, 0.025f, 0.1f});
    }
    return m;
}

struct Model {
    const char* name;
    std::function<ModelWriter()> make;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Model> models{
        {"bus_city", city_bus},
        {"bus_school", school_bus},
        {"bus_coach", coach},
        {"bus_double_decker", double_decker},
        {"bus_airport_shuttle", airport_shuttle},
        {"bus_wheel", bus_wheel},
        {"car_saloon",
         [] {
             return car({0.75f, 0.1f, 0.1f}, 4.5f, 1.45f, -1.4f, 1.0f, false);
         }},
        {"car_hatchback",
         [] {
             return car({0.15f, 0.35f, 0.75f}, 3.9f, 1.5f, -1.6f, 0.7f, false);
         }},
        {"car_van",
         [] {
             return car({0.88f, 0.88f, 0.9f}, 4.8f, 2.0f, 0, 0, true);
         }},
        {"tree_round",
         [] {
             return tree(6.5f, {0.30f, 0.58f, 0.25f});
         }},
        {"tree_autumn",
         [] {
             return tree(5.5f, {0.80f, 0.52f, 0.18f});
         }},
        {"tree_pine", [] { return pine(7.5f); }},
        {"bench", bench},
        {"bus_shelter", shelter},
        {"lamp_post", lamp_post},
        {"fuel_pump", fuel_pump},
        {"fuel_canopy", fuel_canopy},
        {"figure_body_slim", [] { return torso(0.42f, 0.34f, 0.24f, false); }},
        {"figure_body_broad", [] { return torso(0.52f, 0.46f, 0.32f, false); }},
        {"figure_body_coat", [] { return torso(0.44f, 0.38f, 0.27f, true); }},
        {"figure_head_short",
         [] {
             return head({0.25f, 0.16f, 0.08f}, 0);
         }},
        {"figure_head_long",
         [] {
             return head({0.85f, 0.68f, 0.35f}, 1);
         }},
        {"figure_head_cap",
         [] {
             return head({0.2f, 0.3f, 0.6f}, 2);
         }},
    };
    std::vector<MadeFile> files;
    files.reserve(models.size());
    for (const Model& m : models) files.push_back({std::string(m.name) + ".glb", m.make().glb(m.name)});
    return citybus::assets::write_or_check(argc, argv, "make_models", files);
}
