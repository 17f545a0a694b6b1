#include "runtime/render/scaled_target.h"

#include "runtime/render/gl.h"
#include "runtime/render/shader_program.h"

namespace cb::render {

namespace {

// The picture over the whole framebuffer: two triangles from the corners, no vertex buffer. A
// software GL draws a window-aligned quad that only samples one picture on a fast path of its
// own, far cheaper a pixel than its general one (or glBlitFramebuffer's stretch).
const char* const kStretchVertexShader = R"(
out vec2 v_uv;
void main() {
    vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                              vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    v_uv = corners[gl_VertexID];
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kStretchFragmentShader = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 frag_color;
void main() { frag_color = texture(u_picture, v_uv); }
)";

}  // namespace

ScaledTarget::~ScaledTarget() {
    free_target(target_);
    if (program_) glDeleteProgram(program_);
    if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
}

bool ScaledTarget::bind(PixelSize size) {
    if (size.width != target_.width || size.height != target_.height || !target_.complete) {
        free_target(target_);
        target_ = make_target(size.width, size.height, TargetColour::stretch);
        if (!target_.complete) {
            free_target(target_);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    return true;
}

void ScaledTarget::show(PixelSize window) {
    if (!program_) {
        program_ = link_program("the stretch shader", "", kStretchVertexShader, kStretchFragmentShader);
        glGenVertexArrays(1, &vertex_array_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.width, window.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.color);
    glBindSampler(0, 0);
    glBindVertexArray(vertex_array_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // The quad is handed to the GL alone: a software GL keeps its fast path only for the parts of
    // the screen where nothing else is drawn in the same batch (the interface comes after it).
    glFlush();
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace cb::render
