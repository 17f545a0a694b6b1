// The scene shader's variants: one program per combination of texture, lighting, light counts,
// shadow and fog, chosen by the defines in front of the shaders (scene_shaders.h): a software
// renderer runs every branch of a shader, taken or not, so each part runs only the work its own
// look needs.
#pragma once

#include "runtime/render/gl.h"
#include "runtime/render/scene_lights.h"

namespace cb::render::scene {

// A compiled variant of the scene shader and where its uniforms are.
struct Program {
    GLuint id = 0;
    GLint model, view_proj, normal_matrix, color, uv_transform, texture, sky_light, ground_light, sun_direction,
        sun_color, lamp_position, lamp_direction, lamp_color, lamp_reach, eye, fog_color, fog, shadow_matrix,
        shadow_map, shadow_texel;
    // What this draw has loaded into it so far.
    long drawn_in = -1;
    PickedLights loaded{};
};

struct Variant {
    bool lit;
    bool textured;
    int suns;
    int lamps;
    bool spot = false;
    int fog = 0;     // 0 none, 1 at every pixel, 2 at the corners
    int shadow = 0;  // 0 none, 1 one lookup, 2 four
    [[nodiscard]] int key() const {
        const int looks = (((lit * 2 + textured) * 2 + spot) * 3 + fog) * 3 + shadow;
        return (looks * (kMaxSuns + 1) + suns) * (kMaxLamps + 1) + lamps;
    }
};

// Compiles and links variant `v` (a std::runtime_error if the GL refuses it).
[[nodiscard]] Program make_program(Variant v);

}  // namespace cb::render::scene
