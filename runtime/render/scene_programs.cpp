/*
 * Turns a Variant into a linked GL program by writing its fields as defines in front of one shared
 * pair of shader sources, then looks up the uniform locations once so that draws need no lookups
 * by name.
 */
#include "runtime/render/scene_programs.h"

#include <string>

#include "runtime/render/scene_shaders.h"
#include "runtime/render/shader_program.h"

namespace cb::render::scene {

// Needs a current GL context. A uniform that the variant compiles out gets location -1, which
// glUniform calls silently ignore.
Program make_program(Variant v) {
    auto flag = [](const char* name, int value) {
        return "#define " + std::string(name) + " " + std::to_string(value) + "\n";
    };
    // Zeros are written out too, because the shaders test these names in #if. SUNS and LAMPS also
    // size the uniform arrays.
    const std::string defines = flag("LIT", v.lit) + flag("TEXTURED", v.textured) + flag("SUNS", v.suns) +
                                flag("LAMPS", v.lamps) + flag("SPOT", v.spot) + flag("FOG", v.fog) +
                                flag("SHADOW", v.shadow);
    Program p;
    p.id = link_program("the scene shader", defines, kSceneVertexShader, kSceneFragmentShader);
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = at("u_model");
    p.view_proj = at("u_view_proj");
    p.normal_matrix = at("u_normal_matrix");
    p.color = at("u_color");
    p.uv_transform = at("u_uv_transform");
    p.texture = at("u_texture");
    p.sky_light = at("u_sky_light");
    p.ground_light = at("u_ground_light");
    p.sun_direction = at("u_sun_direction");
    p.sun_color = at("u_sun_color");
    p.lamp_position = at("u_lamp_position");
    p.lamp_direction = at("u_lamp_direction");
    p.lamp_color = at("u_lamp_color");
    p.lamp_reach = at("u_lamp_reach");
    p.eye = at("u_eye");
    p.fog_color = at("u_fog_color");
    p.fog = at("u_fog");
    p.shadow_matrix = at("u_shadow_matrix");
    p.shadow_map = at("u_shadow_map");
    p.shadow_texel = at("u_shadow_texel");
    return p;
}

}  // namespace cb::render::scene
