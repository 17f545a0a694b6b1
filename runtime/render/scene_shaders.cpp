#include "runtime/render/scene_shaders.h"

namespace cb::render {

// The sky, the ground and the directional lights are reckoned at the corners (exact for flat
// faces); point and spot lights, whose pools are smaller than a face, and the haze at every
// pixel.
const char* const kSceneVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
out vec2 v_uv;
out vec4 v_color;
#if LIT
uniform vec3 u_sky_light;     // linear light from the sky, on faces turned up
uniform vec3 u_ground_light;  // linear light bounced from the ground, on faces turned down
#if SUNS > 0
uniform vec3 u_sun_direction[SUNS];
uniform vec3 u_sun_color[SUNS];
#endif
out vec3 v_light;
#if SHADOW
uniform mat4 u_shadow_matrix;  // world to the shadow map's texture coordinates and depth
out vec3 v_sun;                // the first sun's light, which its shadow takes away
out vec3 v_shadow;
#endif
#if LAMPS > 0
out vec3 v_normal;
#endif
#endif
#if FOG == 1 || (LIT && LAMPS > 0)
out vec3 v_world;
#endif
#if FOG == 2
uniform vec3 u_eye;
uniform vec2 u_fog;  // x: where it begins, metres; y: how thick it is beyond, per metre
out float v_clear;   // how much of the colour comes through the haze
#endif
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
#if LIT
    vec3 n = normalize(u_normal_matrix * a_normal);
    vec3 light = mix(u_ground_light, u_sky_light, 0.5 + 0.5 * n.y);
#if SUNS > 0
    for (int i = 0; i < SUNS; ++i) {
        vec3 sun = u_sun_color[i] * max(dot(n, -u_sun_direction[i]), 0.0);
#if SHADOW
        if (i == 0) {
            v_sun = sun;
            continue;
        }
#endif
        light += sun;
    }
#endif
#if SHADOW
    v_shadow = (u_shadow_matrix * world).xyz;
#endif
    v_light = light;
#if LAMPS > 0
    v_normal = n;
#endif
#endif
#if FOG == 1 || (LIT && LAMPS > 0)
    v_world = world.xyz;
#endif
#if FOG == 2
    v_clear = exp(-max(length(world.xyz - u_eye) - u_fog.x, 0.0) * u_fog.y);
#endif
    gl_Position = u_view_proj * world;
}
)";

const char* const kSceneFragmentShader = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;  // the mesh's own colours (white for the basic shapes)
uniform vec4 u_color;
#if TEXTURED
uniform vec4 u_uv_transform;  // xy: scale, zw: offset (v measured from the bottom of the picture)
uniform sampler2D u_texture;
#endif
#if LIT
in vec3 v_light;
#if SHADOW
in vec3 v_sun;
in vec3 v_shadow;
uniform highp sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel;  // one texel of the map, in its texture coordinates
#endif
#if LAMPS > 0
in vec3 v_normal;
uniform vec3 u_lamp_position[LAMPS];
uniform vec3 u_lamp_direction[LAMPS];
uniform vec3 u_lamp_color[LAMPS];
uniform float u_lamp_range[LAMPS];
#endif
#endif
#if FOG == 1 || (LIT && LAMPS > 0)
in vec3 v_world;
#endif
#if FOG == 1
uniform vec3 u_eye;
uniform vec2 u_fog;  // x: where it begins, metres; y: how thick it is beyond, per metre
#elif FOG == 2
in float v_clear;
#endif
#if FOG
uniform vec3 u_fog_color;  // linear
#endif
out vec4 frag_color;

// A gamma of 2: near enough to sRGB, and a square and a square root cost far less than pow.
vec3 to_linear(vec3 c) { return c * c; }

#if LIT && SHADOW
// How much of the first sun reaches the pixel: each lookup compares the four nearest texels of
// the map and blends them (the hardware's filtering), and SHADOW 2 blends four such lookups half
// a texel apart on each side for a wider, softer edge. Outside the map everything is in sun.
float sunlit() {
    vec3 c = v_shadow;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
#if SHADOW > 1
    vec2 d = u_shadow_texel * 0.75;
    return 0.25 * (texture(u_shadow_map, vec3(c.xy + vec2(-d.x, -d.y), c.z)) +
                   texture(u_shadow_map, vec3(c.xy + vec2(d.x, -d.y), c.z)) +
                   texture(u_shadow_map, vec3(c.xy + vec2(-d.x, d.y), c.z)) +
                   texture(u_shadow_map, vec3(c.xy + vec2(d.x, d.y), c.z)));
#else
    return texture(u_shadow_map, c);
#endif
}
#endif


void main() {
    vec4 base = u_color * v_color;
#if TEXTURED
    vec2 uv = vec2(v_uv.x * u_uv_transform.x + u_uv_transform.z,
                   1.0 - ((1.0 - v_uv.y) * u_uv_transform.y + u_uv_transform.w));
    base *= texture(u_texture, uv);
#endif
    vec3 colour = to_linear(base.rgb);
#if LIT
    vec3 light = v_light;
#if SHADOW
    light += v_sun * sunlit();
#endif
#if LAMPS > 0
    vec3 n = normalize(v_normal);
    for (int i = 0; i < LAMPS; ++i) {
        vec3 to_light = u_lamp_position[i] - v_world;
        float d = length(to_light);
        vec3 l = to_light / max(d, 1e-4);
        float fall = clamp(1.0 - d / u_lamp_range[i], 0.0, 1.0);
        float amount = max(dot(n, l), 0.0) * fall * fall;
#if SPOT
        amount *= smoothstep(0.75, 0.9, dot(-l, u_lamp_direction[i]));
#endif
        light += u_lamp_color[i] * amount;
    }
#endif
    colour *= light;
    // Bright sums roll off instead of clipping flat.
    colour = colour / (1.0 + 0.18 * colour);
#endif
#if FOG == 1
    float beyond = max(length(v_world - u_eye) - u_fog.x, 0.0);
    colour = mix(u_fog_color, colour, exp(-beyond * u_fog.y));
#elif FOG == 2
    colour = mix(u_fog_color, colour, v_clear);
#endif
    frag_color = vec4(sqrt(max(colour, vec3(0.0))), base.a);
}
)";

// What casts a shadow, drawn into the sun's shadow map: depth only.
const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (u_model * vec4(a_position, 1.0)); }
)";

const char* const kShadowFragmentShader = R"(
void main() {}
)";

// A triangle that covers the screen, at the far plane.
const char* const kSkyVertexShader = R"(
uniform mat4 u_inverse_view_proj;
out vec3 v_direction;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = u_inverse_view_proj * vec4(corner, 1.0, 1.0);
    vec4 near = u_inverse_view_proj * vec4(corner, -1.0, 1.0);
    v_direction = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* const kSkyFragmentShader = R"(
precision highp float;
in vec3 v_direction;
uniform vec3 u_horizon;  // sRGB
uniform vec3 u_zenith;   // sRGB
uniform vec3 u_sun_direction;
uniform vec3 u_sun_glow;  // sRGB, added round the sun
out vec4 frag_color;
void main() {
    vec3 d = normalize(v_direction);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 sky = mix(u_horizon, u_zenith, sqrt(up));
    // The 24th power, by squaring (pow is an exp and a log at every pixel).
    float g2 = max(dot(d, -u_sun_direction), 0.0);
    g2 *= g2;
    float g8 = g2 * g2 * g2 * g2;
    float glow = g8 * g8 * g8;
    frag_color = vec4(sky + u_sun_glow * glow, 1.0);
}
)";

}  // namespace cb::render
