// Which camera the screen and each render target are drawn from. Reads the world only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace cb::render {

// A point of view with its lens, taken from a camera or from the chase camera's view object.
struct View {
    Vec3 position{};
    Quat rotation{};
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    bool orthographic = false;
    float orthographic_size = 50;  // half the view's height, metres
    const Object* source = nullptr;
    std::uint32_t layers = ~0u;  // the camera's culling mask
};

[[nodiscard]] View view_of(const Camera& camera);

// The view the screen shows. The candidates are every enabled Camera on an active object that
// has no target texture, and the chase camera's view object (the first child of an enabled
// VehicleCamera rig, or the rig itself when it has no child) while it is active; a view object
// without a Camera of its own uses the default lens at depth 0. The highest depth wins; at equal
// depth the chase view wins, then the camera created first. Nothing when there is no candidate.
[[nodiscard]] std::optional<View> screen_view(const World& world);

// Cameras that draw into a named texture (the minimap), in rising depth order; a later one with
// the same texture name draws over an earlier one.
struct TextureView {
    std::string texture;
    View view;
};
[[nodiscard]] std::vector<TextureView> texture_views(const World& world);

}  // namespace cb::render
