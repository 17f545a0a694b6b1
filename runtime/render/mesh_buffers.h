// A mesh in GL buffers: its vertex array, vertices and triangle indices, laid out as meshes.h's
// Vertex (position, normal, uv, colour at attributes 0 to 3).
#pragma once

#include "runtime/render/gl.h"
#include "runtime/render/meshes.h"

namespace cb::render {

struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Points the bound vertex array's attributes at Vertex fields in the bound array buffer.
void vertex_layout();
[[nodiscard]] MeshBuffers upload(const MeshData& m);
void release(MeshBuffers& b);

}  // namespace cb::render
