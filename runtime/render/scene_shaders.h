// The scene's shader sources, in the part of GLSL that 3.30 core and 3.00 es share; the version
// line and the defines are put in front of them where they are compiled (scene_pass.cpp).
//
// Defines: LIT (0/1), TEXTURED (0/1), SUNS (directional lights, 0..4), LAMPS (point and spot
// lights, 0..2), SPOT (0/1), FOG (the colour fades toward the sky's horizon with distance; 0: no
// haze, 1: reckoned at every pixel, 2: at the corners), SHADOW (0: none; 1: the first sun's light
// is taken away where the shadow map says it is hidden, one filtered lookup; 2: four lookups,
// softer; only with SUNS > 0).
//
// Colours are given as the eye sees them (sRGB); lighting is added up in linear light and the
// result is turned back to sRGB once, at the end, so that faces turned from the sun keep their
// colour and the sky light shows on them.
#pragma once

namespace cb::render {

extern const char* const kSceneVertexShader;
extern const char* const kSceneFragmentShader;
// Depth only, for the sun's shadow map (shadow_map.h).
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
// The sky behind everything: a gradient from the horizon to the zenith, drawn where nothing else
// is (at the far plane).
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;

}  // namespace cb::render
