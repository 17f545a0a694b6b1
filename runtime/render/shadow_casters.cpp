#include "runtime/render/shadow_casters.h"

#include "runtime/render/gl.h"

namespace cb::render {

ShadowCasters::ShadowCasters() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindVertexArray(0);
}

ShadowCasters::~ShadowCasters() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

void ShadowCasters::clear() {
    for (Group* g : {&open_, &closed_}) {
        g->positions.clear();
        g->indices.clear();
    }
    count_ = 0;
}

void ShadowCasters::append(Group& to, const MeshData& mesh, const glm::mat4& model, bool turned) {
    const auto base = static_cast<std::uint32_t>(to.positions.size());
    for (const Vertex& v : mesh.vertices)
        to.positions.emplace_back(model * glm::vec4(v.position[0], v.position[1], v.position[2], 1));
    const std::size_t own = mesh.own_indices();
    for (std::size_t i = 0; i + 2 < own; i += 3) {
        // A mirroring matrix winds the faces the other way round: two corners swap back.
        to.indices.push_back(base + mesh.indices[i]);
        to.indices.push_back(base + mesh.indices[turned ? i + 2 : i + 1]);
        to.indices.push_back(base + mesh.indices[turned ? i + 1 : i + 2]);
    }
}

void ShadowCasters::add(const MeshData& mesh, const glm::mat4& model) {
    append(open_, mesh, model, false);
    ++count_;
}

void ShadowCasters::add(BasicShape shape, const glm::mat4& model) {
    MeshData& mesh = shapes_[static_cast<std::size_t>(shape)];
    if (mesh.vertices.empty()) mesh = make_mesh(shape);
    if (shape == BasicShape::box)
        append(closed_, mesh, model, glm::determinant(glm::mat3(model)) < 0);
    else
        append(open_, mesh, model, false);
    ++count_;
}

void ShadowCasters::upload_and_draw(const Group& group) const {
    if (group.indices.empty()) return;
    // New storage every draw, so that the GL never waits for a draw still reading the last one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.positions.size() * sizeof(glm::vec3)),
                 group.positions.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.indices.size() * sizeof(std::uint32_t)),
                 group.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.indices.size()), GL_UNSIGNED_INT, nullptr);
}

void ShadowCasters::draw(unsigned toward_sun) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    upload_and_draw(open_);
    if (!closed_.indices.empty()) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(toward_sun);
        upload_and_draw(closed_);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(0);
}

}  // namespace cb::render
