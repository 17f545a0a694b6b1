/*
 * Holds the GLSL text of three programs: the lit scene, the depth-only shadow map and the sky. In
 * the scene program the vertex stage squares colours into linear light and applies sky, ground and
 * suns; the fragment stage adds the first sun where unshadowed, then lamps, texture, roll-off and
 * haze, and takes the square root for display. Both stages must be compiled with the same defines,
 * since these decide which values pass between them. SHADOW needs LIT and at least one sun, or
 * v_sun is never written. No text has a #version line, so one must be put in front, ahead of the
 * defines.
 */
#include "runtime/render/scene_shaders.h"

namespace cb::render {

// What is the same across a face is reckoned at its corners, so that each pixel runs only what
// changes across it. A mesh's colour is one per face (the loader's and the batches' vertex colours
// come from materials), so its square (linear light) times the light of the sky, the ground and
// the directional suns is exact when interpolated. Point and spot lights, whose pools are smaller
// than a face, and the haze of large parts are reckoned at every pixel.
const char* const kSceneVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
uniform vec4 u_color;
// rgb: the colour in linear light, times the light that is the same across the face when LIT;
// a: the opacity.
out vec4 v_color;
#if TEXTURED
uniform vec4 u_uv_transform;  // xy: scale, zw: offset (v measured from the bottom of the picture)
out vec2 v_uv;
#endif
#if LIT
uniform vec3 u_sky_light;     // linear light from the sky, on faces turned up
uniform vec3 u_ground_light;  // linear light bounced from the ground, on faces turned down
#if SUNS > 0
uniform vec3 u_sun_direction[SUNS];
uniform vec3 u_sun_color[SUNS];
#endif
#if SHADOW
uniform mat4 u_shadow_matrix;  // world to the shadow map's texture coordinates and depth
out vec3 v_sun;                // the colour times the first sun's light, which its shadow takes away
out vec3 v_shadow;
#endif
#if LAMPS > 0
uniform vec3 u_lamp_position[LAMPS];
out vec3 v_tint;                // the colour in linear light, for the lamps' light
out float v_facing[LAMPS];      // the way to each lamp along the normal (exact across a flat face)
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
    vec4 base = u_color * a_color;
    // A gamma of 2: near enough to sRGB, and a square and a square root cost far less than pow.
    vec3 tint = base.rgb * base.rgb;
#if TEXTURED
    v_uv = a_uv * u_uv_transform.xy + vec2(u_uv_transform.z, 1.0 - u_uv_transform.y - u_uv_transform.w);
#endif
#if LIT
    vec3 n = normalize(u_normal_matrix * a_normal);
    vec3 light = mix(u_ground_light, u_sky_light, 0.5 + 0.5 * n.y);
#if SUNS > 0
    for (int i = 0; i < SUNS; ++i) {
        vec3 sun = u_sun_color[i] * max(dot(n, -u_sun_direction[i]), 0.0);
#if SHADOW
        if (i == 0) {
            v_sun = tint * sun;
            continue;
        }
#endif
        light += sun;
    }
#endif
#if SHADOW
    v_shadow = (u_shadow_matrix * world).xyz;
#endif
#if LAMPS > 0
    v_tint = tint;
    for (int i = 0; i < LAMPS; ++i) v_facing[i] = dot(n, u_lamp_position[i] - world.xyz);
#endif
    v_color = vec4(tint * light, base.a);
#else
    v_color = vec4(tint, base.a);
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

// The order of steps matters: the texture scales all the light gathered so far, and the roll-off
// comes before the haze, so a fully hazed pixel is exactly u_fog_color. v_facing is a cosine times
// the distance, so multiplying by the inverse distance leaves the cosine. A lamp of range 10
// (reach 0.1) straight above a face at distance 5 gives 5 * 0.2 * 0.5 * 0.5 = 0.25 of its colour.
// The floor on d2 keeps the inverse root finite at the lamp itself. A spot is full within about 26
// degrees of its axis and gone beyond about 41.
const char* const kSceneFragmentShader = R"(
precision highp float;
in vec4 v_color;
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#if LIT
#if SHADOW
in vec3 v_sun;
in vec3 v_shadow;
uniform highp sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel;  // one texel of the map, in its texture coordinates
#endif
#if LAMPS > 0
in vec3 v_tint;
in float v_facing[LAMPS];
uniform vec3 u_lamp_position[LAMPS];
uniform vec3 u_lamp_direction[LAMPS];
uniform vec3 u_lamp_color[LAMPS];
uniform float u_lamp_reach[LAMPS];  // one over the lamp's range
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

#if LIT && SHADOW
// How much of the first sun reaches the pixel: each lookup compares the four nearest texels of
// the map and blends them (the hardware's filtering), and SHADOW 2 blends four such lookups half
// a texel apart on each side for a wider, softer edge. Outside the map everything is in sun: there
// the compared depth is made 0, which no texel is nearer than, so there is no branch.
float sunlit() {
    vec3 c = v_shadow;
    vec2 off = abs(c.xy - 0.5);
    c.z = max(off.x, off.y) < 0.5 && c.z < 1.0 ? c.z : 0.0;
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
    vec3 colour = v_color.rgb;
    float alpha = v_color.a;
#if LIT && SHADOW
    colour += v_sun * sunlit();
#endif
#if LIT && LAMPS > 0
    // Each lamp: its light times the cosine at the face, fading to nothing at its range (the
    // square of 1 - d / range); one inverse square root a lamp and no division.
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < LAMPS; ++i) {
        vec3 to_light = u_lamp_position[i] - v_world;
        float d2 = max(dot(to_light, to_light), 1e-8);
        float inverse = inversesqrt(d2);
        float fall = clamp(1.0 - d2 * inverse * u_lamp_reach[i], 0.0, 1.0);
        float amount = max(v_facing[i], 0.0) * inverse * fall * fall;
#if SPOT
        amount *= smoothstep(0.75, 0.9, -dot(to_light, u_lamp_direction[i]) * inverse);
#endif
        lamps += u_lamp_color[i] * amount;
    }
    colour += v_tint * lamps;
#endif
#if TEXTURED
    vec4 picture = texture(u_texture, v_uv);
    colour *= picture.rgb * picture.rgb;
    alpha *= picture.a;
#endif
#if LIT
    // Bright sums roll off instead of clipping flat.
    colour = colour / (1.0 + 0.18 * colour);
#endif
#if FOG == 1
    float beyond = max(length(v_world - u_eye) - u_fog.x, 0.0);
    colour = mix(u_fog_color, colour, exp(-beyond * u_fog.y));
#elif FOG == 2
    colour = mix(u_fog_color, colour, v_clear);
#endif
    frag_color = vec4(sqrt(max(colour, vec3(0.0))), alpha);
}
)";

// What casts a shadow, drawn into the sun's shadow map: depth only.
const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (u_model * vec4(a_position, 1.0)); }
)";

// Empty because the depth is written from gl_Position without any fragment code; nothing is
// discarded, so a textured part casts its whole shape, see-through areas included. The scene
// shader looks this map up with u_shadow_matrix, which must be the same projection as the
// u_view_proj used here, rescaled from -1..1 to 0..1 on all three axes. It must also be
// orthographic, since the scene shader takes the xyz of the product without dividing by w.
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

// The direction is interpolated across a triangle with corners (-1,-1), (3,-1) and (-1,3), so its
// length varies and it is normalized at each pixel. Below the horizon `up` is 0 and the plain
// horizon colour shows; at d.y = 0.25 the root already gives an even mix with the zenith. The glow
// is about 0.69 of its full strength 10 degrees from the sun and 0.03 at 30 degrees. These colours
// are written as they come, without a square root, so distant haze matches the horizon only if the
// linear u_fog_color is the square of u_horizon.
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
