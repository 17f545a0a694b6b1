#include "runtime/render/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/render/gl.h"
#include "runtime/render/meshes.h"
#include "runtime/render/textures.h"

namespace cb::render {

namespace {

constexpr int kMaxLights = 8;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_proj * world;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform vec4 u_uv_transform;  // xy: scale, zw: offset (v measured from the bottom of the picture)
uniform bool u_textured;
uniform bool u_unlit;
uniform sampler2D u_texture;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform int u_light_kind[8];   // 0 directional, 1 point, 2 spot
uniform vec3 u_light_position[8];
uniform vec3 u_light_direction[8];
uniform vec3 u_light_color[8];
uniform float u_light_range[8];
out vec4 frag_color;
void main() {
    vec4 base = u_color;
    if (u_textured) {
        vec2 uv = vec2(v_uv.x * u_uv_transform.x + u_uv_transform.z,
                       1.0 - ((1.0 - v_uv.y) * u_uv_transform.y + u_uv_transform.w));
        base *= texture(u_texture, uv);
    }
    if (u_unlit) {
        frag_color = base;
        return;
    }
    vec3 n = normalize(v_normal);
    // Sky above, ground below.
    vec3 light = u_ambient * (0.75 + 0.25 * n.y);
    for (int i = 0; i < u_light_count; ++i) {
        if (u_light_kind[i] == 0) {
            light += u_light_color[i] * max(dot(n, -u_light_direction[i]), 0.0);
        } else {
            vec3 to_light = u_light_position[i] - v_world;
            float d = length(to_light);
            vec3 l = to_light / max(d, 1e-4);
            float fall = clamp(1.0 - d / max(u_light_range[i], 1e-4), 0.0, 1.0);
            float amount = max(dot(n, l), 0.0) * fall * fall;
            if (u_light_kind[i] == 2) amount *= smoothstep(0.75, 0.9, dot(-l, u_light_direction[i]));
            light += u_light_color[i] * amount;
        }
    }
    frag_color = vec4(base.rgb * light, base.a);
}
)";

unsigned compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> text{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("the scene shader does not compile: ") + text.data());
    }
    return s;
}

glm::quat to_glm(Quat q) { return {q.w, q.x, q.y, q.z}; }
glm::vec3 to_glm(Vec3 v) { return {v.x, v.y, v.z}; }

glm::mat4 local_matrix(const Object& o) {
    return glm::translate(glm::mat4(1), to_glm(o.local_position())) * glm::mat4_cast(to_glm(o.local_rotation())) *
           glm::scale(glm::mat4(1), to_glm(o.local_scale()));
}

glm::mat4 world_matrix(const Object& o) {
    return o.parent() ? world_matrix(*o.parent()) * local_matrix(o) : local_matrix(o);
}

struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

MeshBuffers upload(const MeshData& m) {
    MeshBuffers b;
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &b.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    b.count = static_cast<GLsizei>(m.indices.size());
    return b;
}

// One shape to draw: which mesh, its full matrix, and its material.
struct Part {
    BasicShape shape;
    glm::mat4 model;
    const Material* material;
    float distance = 0;  // from the eye, for blending order
};

void add_parts(const MeshRenderer& r, const glm::mat4& object_matrix, std::vector<Part>& out) {
    const Vec3 s = r.size;
    auto part = [&](BasicShape shape, glm::vec3 offset, glm::vec3 scale) {
        out.push_back({shape, glm::scale(glm::translate(object_matrix, offset), scale), &r.material});
    };
    switch (r.shape) {
        case MeshShape::box: part(BasicShape::box, {}, to_glm(s)); break;
        case MeshShape::cylinder: part(BasicShape::cylinder, {}, to_glm(s)); break;
        case MeshShape::sphere: part(BasicShape::sphere, {}, to_glm(s)); break;
        case MeshShape::plane: part(BasicShape::plane, {}, to_glm(s)); break;
        case MeshShape::quad: part(BasicShape::quad, {}, to_glm(s)); break;
        case MeshShape::wheel: part(BasicShape::wheel, {}, to_glm(s)); break;
        case MeshShape::capsule: {
            // Round ends of the radius of the narrower side, a straight middle between them.
            const float radius = std::min(s.x, s.z) * 0.5f;
            const float middle = std::max(s.y - 2 * radius, 0.0f);
            const float end = middle * 0.5f;
            part(BasicShape::cylinder, {}, {s.x, middle, s.z});
            part(BasicShape::hemisphere, {0, end, 0}, {s.x, 2 * radius, s.z});
            part(BasicShape::hemisphere, {0, -end, 0}, {s.x, -2 * radius, s.z});
            break;
        }
    }
}

}  // namespace

struct ScenePass::Gpu {
    GLuint program = 0;
    std::array<MeshBuffers, static_cast<std::size_t>(BasicShape::count_)> meshes{};
    GLuint line_vao = 0, line_vbo = 0;
    GLuint repeat_sampler = 0;  // materials tile and scroll their textures
    struct {
        GLint model, view_proj, normal_matrix, color, uv_transform, textured, unlit, texture, ambient, light_count,
            light_kind, light_position, light_direction, light_color, light_range;
    } u{};

    Gpu() {
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) throw std::runtime_error("the scene shader does not link");
        auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
        u = {at("u_model"),          at("u_view_proj"),      at("u_normal_matrix"),    at("u_color"),
             at("u_uv_transform"),   at("u_textured"),       at("u_unlit"),            at("u_texture"),
             at("u_ambient"),        at("u_light_count"),    at("u_light_kind"),       at("u_light_position"),
             at("u_light_direction"), at("u_light_color"),   at("u_light_range")};
        for (std::size_t i = 0; i < meshes.size(); ++i) meshes[i] = upload(make_mesh(static_cast<BasicShape>(i)));
        glGenVertexArrays(1, &line_vao);
        glBindVertexArray(line_vao);
        glGenBuffers(1, &line_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, line_vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
        glGenSamplers(1, &repeat_sampler);
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ~Gpu() {
        glDeleteSamplers(1, &repeat_sampler);
        for (auto& m : meshes) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
        glDeleteBuffers(1, &line_vbo);
        glDeleteVertexArrays(1, &line_vao);
        glDeleteProgram(program);
    }
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;
};

ScenePass::ScenePass(TextureCache& textures) : gpu_(std::make_unique<Gpu>()), textures_(textures) {}
ScenePass::~ScenePass() = default;

SceneStats ScenePass::draw(const World& world, const View& view, int width, int height, Color background) {
    SceneStats stats;
    Gpu& g = *gpu_;
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    // Left-handed view space: +x right, +y up, +z ahead of the eye.
    const glm::mat4 eye = glm::translate(glm::mat4(1), to_glm(view.position)) * glm::mat4_cast(to_glm(view.rotation));
    const glm::mat4 view_matrix = glm::inverse(eye);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float near_plane = std::max(view.near_plane, 1e-3f);
    const float far_plane = std::max(view.far_plane, near_plane + 1e-3f);
    const glm::mat4 projection =
        view.orthographic
            ? glm::orthoLH_NO(-view.orthographic_size * aspect, view.orthographic_size * aspect, -view.orthographic_size,
                              view.orthographic_size, near_plane, far_plane)
            : glm::perspectiveLH_NO(glm::radians(std::clamp(view.field_of_view, 1.0f, 179.0f)), aspect, near_plane,
                                    far_plane);
    const glm::mat4 view_proj = projection * view_matrix;

    glUseProgram(g.program);
    glUniformMatrix4fv(g.u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform1i(g.u.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.repeat_sampler);

    // Lights.
    std::array<GLint, kMaxLights> kinds{};
    std::array<glm::vec3, kMaxLights> positions{}, directions{}, colors{};
    std::array<float, kMaxLights> ranges{};
    int count = 0;
    for (const Light* l : world.find_components<Light>()) {
        if (!l->enabled() || count == kMaxLights) continue;
        const Object& o = l->object();
        kinds[count] = l->kind == Light::Kind::directional ? 0 : l->kind == Light::Kind::point ? 1 : 2;
        positions[count] = to_glm(o.position());
        directions[count] = to_glm(o.forward().normalized());
        colors[count] = glm::vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f);
        ranges[count] = l->range;
        ++count;
    }
    stats.lights = count;
    glm::vec3 ambient(0.4f);
    if (count == 0) {
        kinds[0] = 0;
        directions[0] = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
        colors[0] = glm::vec3(0.75f);
        count = 1;
        ambient = glm::vec3(0.5f);
    }
    glUniform3fv(g.u.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(g.u.light_count, count);
    glUniform1iv(g.u.light_kind, kMaxLights, kinds.data());
    glUniform3fv(g.u.light_position, kMaxLights, glm::value_ptr(positions[0]));
    glUniform3fv(g.u.light_direction, kMaxLights, glm::value_ptr(directions[0]));
    glUniform3fv(g.u.light_color, kMaxLights, glm::value_ptr(colors[0]));
    glUniform1fv(g.u.light_range, kMaxLights, ranges.data());

    // Meshes: opaque ones first, then the see-through ones from far to near.
    std::vector<Part> opaque, blended;
    for (const MeshRenderer* r : world.find_components<MeshRenderer>()) {
        if (!r->enabled()) continue;
        const glm::mat4 m = world_matrix(r->object());
        std::vector<Part>& list = r->material.color.a < 0.999f ? blended : opaque;
        add_parts(*r, m, list);
    }
    const glm::vec3 eye_position = to_glm(view.position);
    for (Part& p : blended) p.distance = glm::length(glm::vec3(p.model[3]) - eye_position);
    std::sort(blended.begin(), blended.end(), [](const Part& a, const Part& b) { return a.distance > b.distance; });

    auto draw_part = [&](const Part& p) {
        const Material& mat = *p.material;
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(p.model)));
        glUniformMatrix4fv(g.u.model, 1, GL_FALSE, glm::value_ptr(p.model));
        glUniformMatrix3fv(g.u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        glUniform4f(g.u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        unsigned texture = 0;
        if (mat.main_texture_image) texture = textures_.image(mat.main_texture_image);
        if (!texture && !mat.main_texture.empty()) texture = textures_.named(mat.main_texture);
        glUniform1i(g.u.textured, texture ? 1 : 0);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture);
        glUniform4f(g.u.uv_transform, mat.texture_scale.x, mat.texture_scale.y, mat.texture_offset.x,
                    mat.texture_offset.y);
        const MeshBuffers& mesh = g.meshes[static_cast<std::size_t>(p.shape)];
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
        ++stats.meshes;
    };
    glUniform1i(g.u.unlit, 0);
    for (const Part& p : opaque) draw_part(p);

    // Lines: flat ribbons, drawn just in front of what they lie on.
    std::vector<Vertex> ribbon;
    glUniform1i(g.u.unlit, 1);
    glUniform1i(g.u.textured, 0);
    const glm::mat4 identity(1);
    glUniformMatrix4fv(g.u.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(g.u.normal_matrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1)));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glBindVertexArray(g.line_vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.line_vbo);
    for (const LineRenderer* line : world.find_components<LineRenderer>()) {
        if (!line->enabled() || line->points.size() < 2) continue;
        ribbon.clear();
        const float half = line->width * 0.5f;
        for (std::size_t i = 0; i + 1 < line->points.size(); ++i) {
            const Vec3 a = line->points[i], b = line->points[i + 1];
            Vec3 across = cross(Vec3::up(), b - a).normalized();
            if (across.length_squared() == 0) across = Vec3::right();
            const Vec3 side = across * half;
            const Vec3 corners[4] = {a - side, a + side, b + side, b - side};
            for (int k : {0, 1, 2, 0, 2, 3})
                ribbon.push_back({{corners[k].x, corners[k].y, corners[k].z}, {0, 1, 0}, {0, 0}});
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbon.size() * sizeof(Vertex)), ribbon.data(),
                     GL_STREAM_DRAW);
        const bool see_through = line->color.a < 0.999f;
        if (see_through) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glUniform4f(g.u.color, line->color.r, line->color.g, line->color.b, line->color.a);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbon.size()));
        if (see_through) glDisable(GL_BLEND);
        ++stats.lines;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);

    glUniform1i(g.u.unlit, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Part& p : blended) draw_part(p);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glBindVertexArray(0);
    glBindSampler(0, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace cb::render
