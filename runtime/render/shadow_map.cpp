/*
 * Keeps a square depth texture and a framebuffer that draws into it alone. aim() builds the matrix
 * the casters are drawn with, lookup() turns that same matrix into texture coordinates, and
 * begin() and end() bracket the drawing. aim() has to come before either use, since view_proj_ is
 * the identity until then.
 */
#include "runtime/render/shadow_map.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/render/gl.h"

namespace cb::render {

ShadowMap::ShadowMap(int texels) : texels_(texels) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, texels, texels, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, the shader's shadow sampler gets the filtered share of texels that pass
    // reference <= stored depth, not a depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

void ShadowMap::aim(glm::vec3 focus, glm::vec3 sun, float half_extent, float depth) {
    // Any up that is not the sun's own direction.
    const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands `depth` metres towards the sun, so the focus lies halfway into the 0 to 2 *
    // depth range: at depth 100, 100 m from either plane.
    glm::mat4 view = glm::lookAtRH(focus - sun * depth, focus, up);
    // Whole texels: the focus's place in the map's plane is rounded to the texel grid.
    const float texel = 2 * half_extent / static_cast<float>(texels_);
    const glm::vec4 at = view * glm::vec4(focus, 1);
    view = glm::translate(glm::mat4(1), glm::vec3(std::round(at.x / texel) * texel - at.x,
                                                  std::round(at.y / texel) * texel - at.y, 0)) *
           view;
    const glm::mat4 projection = glm::orthoRH_NO(-half_extent, half_extent, -half_extent, half_extent, 0.0f, 2 * depth);
    view_proj_ = projection * view;
}

glm::mat4 ShadowMap::lookup() const {
    // The scale applies first: -1 goes to -0.5 and then 0, and 1 to 0.5 and then 1.
    const glm::mat4 to_unit = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    return to_unit * view_proj_;
}

void ShadowMap::begin() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, texels_, texels_);
    // The scissor box and the depth mask both limit glClear, so they are set before it. end()
    // restores neither these nor the viewport.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::end() const { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_)); }

}  // namespace cb::render
