/*
 * Draws camera-facing sprites by repeating one square per particle. The constructor links the
 * shader and records both vertex streams in one vertex array: the fixed corners and the per-sprite
 * data. draw sets the shared state once, then sends each kind through draw_sprites with its own
 * blending. A GL context must be current for construction, drawing and destruction. After drawing,
 * depth testing is left on and face culling off, so a later pass that needs otherwise must set
 * them itself.
 */
#include "runtime/render/particle_pass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "runtime/render/gl.h"
#include "runtime/render/shader_program.h"

namespace cb::render {

namespace {

// The size is the sprite's full width: with size 2, a corner at 0.5 lies one unit from the middle,
// provided u_right and u_up have unit length. v_corner is doubled to run from -1 to 1, so its
// squared length reaches 1 where the round rim touches the square's edges.
const char* const kVertex = R"(
layout(location = 0) in vec2 a_corner;  // -0.5 to 0.5 each way
layout(location = 1) in vec4 a_place;   // xyz: the middle, w: the size
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
    v_corner = a_corner * 2.0;
    v_color = a_color;
    vec3 world = a_place.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_place.w;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Soft round sprites: full in the middle, nothing at the rim. A glowing one's colour is scaled by
// its cover, since it is added (one, one) rather than blended.
const char* const kFragment = R"(
in vec2 v_corner;
in vec4 v_color;
uniform float u_glow;
out vec4 frag_color;
void main() {
    float cover = clamp(1.0 - dot(v_corner, v_corner), 0.0, 1.0) * v_color.a;
    frag_color = vec4(v_color.rgb * mix(1.0, cover, u_glow), cover);
}
)";

}  // namespace

ParticlePass::ParticlePass() {
    program_ = link_program("the particle shader", "", kVertex, kFragment);
    view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    right_ = glGetUniformLocation(program_, "u_right");
    up_ = glGetUniformLocation(program_, "u_up");
    glow_ = glGetUniformLocation(program_, "u_glow");

    constexpr std::array<float, 12> kCorners{-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glEnableVertexAttribArray(1);
    // Four floats are read from position onward, so the size must directly follow it in
    // ParticleSprite.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          buffer_offset(offsetof(ParticleSprite, position)));
    // A divisor of 1 moves on once per sprite, while the corners, left at 0, advance with each
    // vertex.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          buffer_offset(offsetof(ParticleSprite, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

ParticlePass::~ParticlePass() {
    glDeleteBuffers(1, &corners_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

// Expects the program, vao_ and instances_ to be bound already. Respecifying the whole buffer lets
// the driver give the second batch new storage instead of waiting for the first to be drawn.
void ParticlePass::draw_sprites(const std::vector<ParticleSprite>& sprites) const {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(ParticleSprite)), sprites.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(sprites.size()));
}

void ParticlePass::draw(const ParticleSystem& particles, const glm::mat4& view_proj, glm::vec3 eye, glm::vec3 right,
                        glm::vec3 up) {
    if (particles.live() == 0) return;
    glUseProgram(program_);
    glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(right_, 1, glm::value_ptr(right));
    glUniform3fv(up_, 1, glm::value_ptr(up));
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array, so binding vao_ alone would leave
    // draw_sprites filling some other buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    if (!particles.covering().empty()) {
        // Sorting needs a copy, as the particle system's list is read only here; keeping it as a
        // member reuses its memory from frame to frame.
        sorted_ = particles.covering();
        // Squared distances sort in the same order as distances and need no square root.
        auto distance2 = [&](const ParticleSprite& s) {
            const glm::vec3 d = glm::vec3(s.position[0], s.position[1], s.position[2]) - eye;
            return glm::dot(d, d);
        };
        std::sort(sorted_.begin(), sorted_.end(),
                  [&](const ParticleSprite& a, const ParticleSprite& b) { return distance2(a) > distance2(b); });
        glUniform1f(glow_, 0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_sprites(sorted_);
    }
    if (!particles.glowing().empty()) {
        // Halfway to the rim the falloff is 1 - 0.25 = 0.75, so an alpha of 0.8 gives a cover of
        // 0.6, and that scales the colour added. Addition gives the same sum in any order, so this
        // list is not sorted.
        glUniform1f(glow_, 1);
        glBlendFunc(GL_ONE, GL_ONE);
        draw_sprites(particles.glowing());
    }
    glDisable(GL_BLEND);
    // Depth writes must come back on, because clearing the depth buffer obeys this mask too.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace cb::render
