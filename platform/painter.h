// The run-time mesh painter: scatters copies of a set of meshes over the surfaces around a hit.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace cb {

// The ranges a painted mesh's size is drawn from: a width (used for both horizontal axes) and a
// height, each between its minimum and maximum. They multiply the template's own scale.
struct PaintScale {
    float min_width = 1;
    float max_width = 1;
    float min_height = 1;
    float max_height = 1;
};

class MeshPainter : public Component {
    CB_COMPONENT(MeshPainter)
public:
    // The meshes a stroke picks from; empty entries are never picked.
    void set_meshes(std::vector<Ref<Object>> meshes) { meshes_ = std::move(meshes); }
    [[nodiscard]] const std::vector<Ref<Object>>& meshes() const { return meshes_; }
    // How many meshes one stroke places.
    void set_amount(int amount) { amount_ = amount; }
    [[nodiscard]] int amount() const { return amount_; }
    // Seconds between paint strokes while painting goes on.
    void set_stroke_delay(float seconds) { stroke_delay_ = seconds; }
    [[nodiscard]] float stroke_delay() const { return stroke_delay_; }
    // Radius, in world units, of the area one stroke covers.
    void set_brush_radius(float radius) { brush_radius_ = radius; }
    [[nodiscard]] float brush_radius() const { return brush_radius_; }
    void set_random_scale(float min_width, float max_width, float min_height, float max_height) {
        random_scale_ = {min_width, max_width, min_height, max_height};
    }
    [[nodiscard]] PaintScale random_scale() const { return random_scale_; }
    // Each painted mesh turns about the surface normal by a random angle of up to this many
    // degrees either way (at most half a turn).
    void set_random_rotation(float degrees) { random_rotation_ = degrees; }
    [[nodiscard]] float random_rotation() const { return random_rotation_; }
    // Distance from the surface, along its normal, at which a painted mesh is placed.
    void set_mesh_offset(float offset) { mesh_offset_ = offset; }
    [[nodiscard]] float mesh_offset() const { return mesh_offset_; }
    // How far, in percent of the brush radius, the meshes of one stroke spread from the hit.
    void set_scattering(float percent) { scattering_ = percent; }
    [[nodiscard]] float scattering() const { return scattering_; }

    // One stroke around `hit`: `amount` meshes, each a copy of one picked at random from the
    // set, placed where a ray cast down the hit's normal, from a random point within the brush,
    // meets a surface; sized, turned and lifted off that surface as set. A point whose cast
    // finds no surface places nothing. Returns the placed copies (scene roots).
    std::vector<Object*> paint_multiple(const RayHit& hit);

private:
    std::vector<Ref<Object>> meshes_;
    int amount_ = 1;
    float stroke_delay_ = 0.1f;
    float brush_radius_ = 1;
    PaintScale random_scale_{};
    float random_rotation_ = 0;
    float mesh_offset_ = 0;
    float scattering_ = 100;
};

}  // namespace cb
