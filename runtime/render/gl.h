// OpenGL: 3.3 core through GLEW on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser. Every
// file of the renderer that calls GL includes this one, and uses only what both have.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

#include <cstddef>

namespace cb::render {

// A byte offset into the bound buffer, in the pointer GL takes it as (vertex layouts, index ranges).
inline const void* buffer_offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's own convention
}

// The first lines of every shader: the shaders are written once, in the part of GLSL that 3.30
// core and ES 3.00 share, and get the version line of the target's GL in front of them.
// kGlslVersion is the version line alone (as Dear ImGui's OpenGL backend takes it).
#if defined(__EMSCRIPTEN__)
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

}  // namespace cb::render
