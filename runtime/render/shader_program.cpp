/*
 * Builds a GL program in two steps. Each stage is compiled from the shared header, the caller's
 * defines and its own body, and then the two are linked. A step that fails deletes the object it
 * was making and throws, so a name that is returned belongs to a program that linked.
 */
#include "runtime/render/shader_program.h"

#include <array>
#include <stdexcept>

#include "runtime/render/gl.h"

namespace cb::render {

namespace {

unsigned compile(const char* what, GLenum kind, const std::string& defines, const char* body) {
    const std::string header = kShaderHeader + defines;
    // The GL joins these in order, which keeps the header ahead of the body; with null lengths
    // each string ends at its NUL.
    const std::array<const char*, 2> parts{header.c_str(), body};
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> text{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string(what) + " does not compile: " + text.data());
    }
    return s;
}

}  // namespace

unsigned link_program(const char* what, const std::string& defines, const char* vertex, const char* fragment) {
    const GLuint vs = compile(what, GL_VERTEX_SHADER, defines, vertex);
    const GLuint fs = compile(what, GL_FRAGMENT_SHADER, defines, fragment);
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Attached shaders are only marked for deletion here; the GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        throw std::runtime_error(std::string(what) + " does not link");
    }
    return id;
}

}  // namespace cb::render
