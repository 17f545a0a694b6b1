/*
 * Copies a mesh into GL buffers and frees them again. The caller owns the names that upload
 * returns and must pass them to release while the GL context is current.
 */
#include "runtime/render/mesh_buffers.h"

#include <cstddef>
#include <cstdint>

namespace cb::render {

void vertex_layout() {
    // Each pointer call records the array buffer bound at that moment, so the vertex buffer must
    // be bound before this runs.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer_offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer_offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer_offset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer_offset(offsetof(Vertex, color)));
}

MeshBuffers upload(const MeshData& m) {
    MeshBuffers b;
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &b.ibo);
    // The vertex array remembers this binding, so it has to be made while b.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    vertex_layout();
    glBindVertexArray(0);
    b.count = static_cast<GLsizei>(m.own_indices());  // the lamps' lit faces are drawn apart
    return b;
}

void release(MeshBuffers& b) {
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    glDeleteVertexArrays(1, &b.vao);
    // Zeroed names make a second release harmless, since GL ignores deletion of name 0.
    b = {};
}

}  // namespace cb::render
