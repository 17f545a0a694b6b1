#include "runtime/render/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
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

constexpr int kMaxSuns = 4;   // directional lights a part is lit by
constexpr int kMaxLamps = 2;  // point and spot lights a part is lit by, the nearest ones

// One program per combination of texture, lighting and light counts, chosen by the defines in
// front of the shaders: a software renderer runs every branch of a shader, taken or not, so each
// part runs only the work its own look needs. The sky, the ground and the directional lights are
// reckoned at the corners (exact for flat faces); point and spot lights, whose pools are smaller
// than a face, at every pixel.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
out vec2 v_uv;
#if LIT
uniform vec3 u_ambient;
#if SUNS > 0
uniform vec3 u_sun_direction[SUNS];
uniform vec3 u_sun_color[SUNS];
#endif
out vec3 v_light;
#if LAMPS > 0
out vec3 v_world;
out vec3 v_normal;
#endif
#endif
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_uv = a_uv;
#if LIT
    vec3 n = normalize(u_normal_matrix * a_normal);
    // Sky above, ground below.
    vec3 light = u_ambient * (0.75 + 0.25 * n.y);
#if SUNS > 0
    for (int i = 0; i < SUNS; ++i) light += u_sun_color[i] * max(dot(n, -u_sun_direction[i]), 0.0);
#endif
    v_light = light;
#if LAMPS > 0
    v_world = world.xyz;
    v_normal = n;
#endif
#endif
    gl_Position = u_view_proj * world;
}
)";

const char* const kFragmentShader = R"(
in vec2 v_uv;
uniform vec4 u_color;
#if TEXTURED
uniform vec4 u_uv_transform;  // xy: scale, zw: offset (v measured from the bottom of the picture)
uniform sampler2D u_texture;
#endif
#if LIT
in vec3 v_light;
#if LAMPS > 0
in vec3 v_world;
in vec3 v_normal;
uniform vec3 u_lamp_position[LAMPS];
uniform vec3 u_lamp_direction[LAMPS];
uniform vec3 u_lamp_color[LAMPS];
uniform float u_lamp_range[LAMPS];
#endif
#endif
out vec4 frag_color;
void main() {
    vec4 base = u_color;
#if TEXTURED
    vec2 uv = vec2(v_uv.x * u_uv_transform.x + u_uv_transform.z,
                   1.0 - ((1.0 - v_uv.y) * u_uv_transform.y + u_uv_transform.w));
    base *= texture(u_texture, uv);
#endif
#if LIT
    vec3 light = v_light;
#if LAMPS > 0
    vec3 n = normalize(v_normal);
    for (int i = 0; i < LAMPS; ++i) {
        vec3 to_light = u_lamp_position[i] - v_world;
        float d = length(to_light);
        vec3 l = to_light / max(d, 1e-4);
        float fall = clamp(1.0 - d / u_lamp_range[i], 0.0, 1.0);
        float amount = max(dot(n, l), 0.0) * fall * fall;
#if SPOT
        amount *= smoothstep(0.75, 0.9, dot(-l, u_lamp_direction[i]));
#endif
        light += u_lamp_color[i] * amount;
    }
#endif
    frag_color = vec4(base.rgb * light, base.a);
#else
    frag_color = base;
#endif
}
)";

unsigned compile(GLenum kind, const std::string& defines, const char* body) {
    const std::string header = kShaderHeader + defines;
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

void vertex_layout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    vertex_layout();
    glBindVertexArray(0);
    b.count = static_cast<GLsizei>(m.indices.size());
    return b;
}

// One shape to draw: which mesh, its full matrix, its material, and a sphere that holds it.
struct Part {
    BasicShape shape;
    glm::mat4 model;
    const Material* material;
    glm::vec3 center{};
    float radius = 0;
    float distance = 0;  // from the eye, for the drawing order
};

Part make_part(BasicShape shape, const glm::mat4& model, const Material* material) {
    // Every shape fits the unit cube about the origin: half the sum of the axes' lengths bounds
    // its corners whatever the scale and shear.
    const float radius =
        0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
    return {shape, model, material, glm::vec3(model[3]), radius};
}

void add_parts(const MeshRenderer& r, const glm::mat4& object_matrix, std::vector<Part>& out) {
    const Vec3 s = r.size;
    auto part = [&](BasicShape shape, glm::vec3 offset, glm::vec3 scale) {
        out.push_back(make_part(shape, glm::scale(glm::translate(object_matrix, offset), scale), &r.material));
    };
    switch (r.shape) {
        case MeshShape::box:
            part(BasicShape::box, {}, to_glm(s));
            break;
        case MeshShape::cylinder:
            part(BasicShape::cylinder, {}, to_glm(s));
            break;
        case MeshShape::sphere:
            part(BasicShape::sphere, {}, to_glm(s));
            break;
        case MeshShape::plane:
            part(BasicShape::plane, {}, to_glm(s));
            break;
        case MeshShape::quad:
            part(BasicShape::quad, {}, to_glm(s));
            break;
        case MeshShape::wheel:
            part(BasicShape::wheel, {}, to_glm(s));
            break;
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

// The six planes of a view's box (each as normal and offset, inside where the sum is positive),
// taken from its view-projection matrix.
struct Frustum {
    std::array<glm::vec4, 6> planes{};

    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    }
    [[nodiscard]] bool may_see(glm::vec3 center, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
        return true;
    }
};

// The outward normals of the box mesh's faces, in the order of its indices (meshes.cpp), six
// indices each.
constexpr std::array<glm::vec3, 6> kBoxFaces{{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};

struct SceneLight {
    glm::vec3 position, direction, color;
    float range;
    bool spot;
};

// The lights of one part.
struct PickedLights {
    std::array<const SceneLight*, kMaxSuns> suns{};
    std::array<const SceneLight*, kMaxLamps> lamps{};
    int sun_count = 0;
    int lamp_count = 0;
    bool spot = false;  // one of the lamps is a spot light

    bool operator==(const PickedLights&) const = default;
};

// The lights that reach one part: the directional ones, and the point and spot lights whose
// range touches the part's sphere, nearest first. Lights that cannot reach a part cost it
// nothing, so a street of lamps lights each building only by its own.
class LightPicker {
public:
    explicit LightPicker(const World& world) {
        for (const Light* l : world.find_components<Light>()) {
            if (!l->enabled()) continue;
            const Object& o = l->object();
            const SceneLight light{to_glm(o.position()), to_glm(o.forward().normalized()),
                                   glm::vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f),
                                   std::max(l->range, 1e-4f), l->kind == Light::Kind::spot};
            (l->kind == Light::Kind::directional ? suns_ : lamps_).push_back(light);
        }
        total_ = static_cast<int>(suns_.size() + lamps_.size());
        if (suns_.size() > kMaxSuns) suns_.resize(kMaxSuns);
        if (total_ == 0)
            suns_.push_back({{}, glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f)), glm::vec3(0.75f), 0, false});
    }
    // Lights in the world (not counting the default sun of a world without any).
    [[nodiscard]] int total() const { return total_; }

    [[nodiscard]] PickedLights pick(glm::vec3 center, float radius) {
        PickedLights out;
        for (const SceneLight& l : suns_) out.suns[static_cast<std::size_t>(out.sun_count++)] = &l;
        near_.clear();
        for (const SceneLight& l : lamps_) {
            const float d = glm::length(l.position - center) - radius;
            if (d < l.range) near_.emplace_back(d, &l);
        }
        if (near_.size() > kMaxLamps) {
            std::nth_element(near_.begin(), near_.begin() + kMaxLamps, near_.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            near_.resize(kMaxLamps);
        }
        for (const auto& [d, l] : near_) {
            out.lamps[static_cast<std::size_t>(out.lamp_count++)] = l;
            out.spot = out.spot || l->spot;
        }
        return out;
    }

private:
    std::vector<SceneLight> suns_, lamps_;
    std::vector<std::pair<float, const SceneLight*>> near_;
    int total_ = 0;
};

// A compiled variant of the scene shader and where its uniforms are.
struct Program {
    GLuint id = 0;
    GLint model, view_proj, normal_matrix, color, uv_transform, texture, ambient, sun_direction, sun_color,
        lamp_position, lamp_direction, lamp_color, lamp_range;
    // What this draw has loaded into it so far.
    long drawn_in = -1;
    PickedLights loaded{};
};

struct Variant {
    bool lit;
    bool textured;
    int suns;
    int lamps;
    bool spot = false;
    [[nodiscard]] int key() const {
        return (((lit * 2 + textured) * 2 + spot) * (kMaxSuns + 1) + suns) * (kMaxLamps + 1) + lamps;
    }
};

Program make_program(Variant v) {
    const std::string defines = "#define LIT " + std::to_string(v.lit ? 1 : 0) + "\n#define TEXTURED " +
                                std::to_string(v.textured ? 1 : 0) + "\n#define SUNS " + std::to_string(v.suns) +
                                "\n#define LAMPS " + std::to_string(v.lamps) + "\n#define SPOT " +
                                std::to_string(v.spot ? 1 : 0) + "\n";
    const GLuint vs = compile(GL_VERTEX_SHADER, defines, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, defines, kFragmentShader);
    Program p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.id);
        throw std::runtime_error("the scene shader does not link");
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = at("u_model");
    p.view_proj = at("u_view_proj");
    p.normal_matrix = at("u_normal_matrix");
    p.color = at("u_color");
    p.uv_transform = at("u_uv_transform");
    p.texture = at("u_texture");
    p.ambient = at("u_ambient");
    p.sun_direction = at("u_sun_direction");
    p.sun_color = at("u_sun_color");
    p.lamp_position = at("u_lamp_position");
    p.lamp_direction = at("u_lamp_direction");
    p.lamp_color = at("u_lamp_color");
    p.lamp_range = at("u_lamp_range");
    return p;
}

}  // namespace

struct ScenePass::Gpu {
    std::map<int, Program> programs;  // made on first use
    std::array<MeshBuffers, static_cast<std::size_t>(BasicShape::count_)> meshes{};
    GLuint line_vao = 0, line_vbo = 0;
    GLuint repeat_sampler = 0;  // materials tile and scroll their textures
    long draws = 0;

    Gpu() {
        // The two programs every scene needs are made at once, so that a broken GL fails here.
        program({true, false, 1, 0});
        program({false, false, 0, 0});
        for (std::size_t i = 0; i < meshes.size(); ++i) meshes[i] = upload(make_mesh(static_cast<BasicShape>(i)));
        glGenVertexArrays(1, &line_vao);
        glBindVertexArray(line_vao);
        glGenBuffers(1, &line_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, line_vbo);
        vertex_layout();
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
        for (auto& [key, p] : programs) glDeleteProgram(p.id);
    }
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    Program& program(Variant v) {
        auto it = programs.find(v.key());
        if (it == programs.end()) it = programs.emplace(v.key(), make_program(v)).first;
        return it->second;
    }
};

ScenePass::ScenePass(TextureCache& textures) : gpu_(std::make_unique<Gpu>()), textures_(textures) {}
ScenePass::~ScenePass() = default;

SceneStats ScenePass::draw(const World& world, const View& view, const DrawArea& area, Color background, Lamps lamps) {
    SceneStats stats;
    Gpu& g = *gpu_;
    const long this_draw = ++g.draws;
    const int width = area.width, height = area.height;
    glViewport(area.x, area.y, width, height);
    // The clear keeps to the area too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, width, height);
    glClearColor(background.r, background.g, background.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    // Left-handed view space: +x right, +y up, +z ahead of the eye.
    const glm::mat4 eye = glm::translate(glm::mat4(1), to_glm(view.position)) * glm::mat4_cast(to_glm(view.rotation));
    const glm::mat4 view_matrix = glm::inverse(eye);
    const float aspect = area.aspect > 0 ? area.aspect
                         : height > 0    ? static_cast<float>(width) / static_cast<float>(height)
                                         : 1.0f;
    const float near_plane = std::max(view.near_plane, 1e-3f);
    const float far_plane = std::max(view.far_plane, near_plane + 1e-3f);
    const glm::mat4 projection =
        view.orthographic ? glm::orthoLH_NO(-view.orthographic_size * aspect, view.orthographic_size * aspect,
                                            -view.orthographic_size, view.orthographic_size, near_plane, far_plane)
                          : glm::perspectiveLH_NO(glm::radians(std::clamp(view.field_of_view, 1.0f, 179.0f)), aspect,
                                                  near_plane, far_plane);
    const glm::mat4 view_proj = projection * view_matrix;
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.repeat_sampler);

    LightPicker lights(world);
    stats.lights = std::min(lights.total(), kMaxLights);
    const glm::vec3 ambient(lights.total() == 0 ? 0.5f : 0.4f);

    // Makes `p` current; the first time in this draw it gets the view and the ambient light.
    auto use = [&](Program& p) {
        glUseProgram(p.id);
        if (p.drawn_in == this_draw) return;
        p.drawn_in = this_draw;
        p.loaded = {};
        p.loaded.sun_count = p.loaded.lamp_count = -1;
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform1i(p.texture, 0);
        glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    };
    auto load_lights = [](Program& p, const PickedLights& picked) {
        if (p.loaded == picked) return;
        std::array<glm::vec3, kMaxSuns> sun_direction{}, sun_color{};
        for (int i = 0; i < picked.sun_count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            sun_direction[k] = picked.suns[k]->direction;
            sun_color[k] = picked.suns[k]->color;
        }
        std::array<glm::vec3, kMaxLamps> position{}, direction{}, color{};
        std::array<float, kMaxLamps> range{};
        for (int i = 0; i < picked.lamp_count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const SceneLight& l = *picked.lamps[k];
            position[k] = l.position;
            direction[k] = l.direction;
            color[k] = l.color;
            range[k] = l.range;
        }
        if (picked.sun_count > 0) {
            glUniform3fv(p.sun_direction, picked.sun_count, glm::value_ptr(sun_direction[0]));
            glUniform3fv(p.sun_color, picked.sun_count, glm::value_ptr(sun_color[0]));
        }
        if (picked.lamp_count > 0) {
            glUniform3fv(p.lamp_position, picked.lamp_count, glm::value_ptr(position[0]));
            glUniform3fv(p.lamp_direction, picked.lamp_count, glm::value_ptr(direction[0]));
            glUniform3fv(p.lamp_color, picked.lamp_count, glm::value_ptr(color[0]));
            glUniform1fv(p.lamp_range, picked.lamp_count, range.data());
        }
        p.loaded = picked;
    };

    // Meshes: the opaque ones nearest first (what they hide is then never shaded; by their
    // centres, so that the ground under everything comes late), then the see-through ones from
    // far to near. Parts outside the view are not drawn.
    const Frustum frustum(view_proj);
    std::vector<Part> opaque, blended, parts;
    for (const MeshRenderer* r : world.find_components<MeshRenderer>()) {
        if (!r->enabled()) continue;
        parts.clear();
        add_parts(*r, world_matrix(r->object()), parts);
        std::vector<Part>& list = r->material.color.a < 0.999f ? blended : opaque;
        for (const Part& p : parts)
            if (frustum.may_see(p.center, p.radius)) list.push_back(p);
    }
    const glm::vec3 eye_position = to_glm(view.position);
    for (std::vector<Part>* list : {&opaque, &blended})
        for (Part& p : *list) p.distance = glm::length(p.center - eye_position);
    std::sort(opaque.begin(), opaque.end(), [](const Part& a, const Part& b) { return a.distance < b.distance; });
    std::sort(blended.begin(), blended.end(), [](const Part& a, const Part& b) { return a.distance > b.distance; });

    bool culling = false;
    glCullFace(GL_BACK);
    auto draw_part = [&](const Part& part) {
        const Material& mat = *part.material;
        unsigned texture = 0;
        if (mat.main_texture_image) texture = textures_.image(mat.main_texture_image);
        if (!texture && !mat.main_texture.empty()) texture = textures_.named(mat.main_texture);
        PickedLights picked = lights.pick(part.center, part.radius);
        if (lamps == Lamps::off) {
            picked.lamp_count = 0;
            picked.spot = false;
        }
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
        // A box is closed, so the faces turned away are never seen: not drawing them halves its
        // pixels. The world is left-handed, so a face seen from outside winds clockwise on the
        // screen, and a mirroring scale turns that round.
        const bool closed = part.shape == BasicShape::box;
        if (closed != culling) {
            closed ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            culling = closed;
        }
        if (closed) glFrontFace(glm::determinant(glm::mat3(part.model)) < 0 ? GL_CCW : GL_CW);
        const MeshBuffers& mesh = g.meshes[static_cast<std::size_t>(part.shape)];
        glBindVertexArray(mesh.vao);
        auto draw_with = [&](const PickedLights& lit, GLsizei count, std::size_t first) {
            Program& p = g.program({true, texture != 0, lit.sun_count, lit.lamp_count, lit.spot});
            use(p);
            load_lights(p, lit);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(part.model));
            glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
            glUniform4f(p.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
            if (texture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                glUniform4f(p.uv_transform, mat.texture_scale.x, mat.texture_scale.y, mat.texture_offset.x,
                            mat.texture_offset.y);
            }
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
        };
        ++stats.meshes;
        if (!closed || picked.lamp_count == 0 || view.orthographic) {
            draw_with(picked, mesh.count, 0);
            return;
        }
        // A lit box face by face: a lamp behind a face's plane or out of range of all of it adds
        // nothing to it (the face is flat), so each face runs only the lamps that reach it, and
        // most run none. Faces turned away from the eye are not drawn at all.
        for (std::size_t face = 0; face < kBoxFaces.size(); ++face) {
            const glm::vec3 n = kBoxFaces[face];
            const glm::vec3 centre(part.model * glm::vec4(0.5f * n, 1));
            const glm::vec3 normal = normal_matrix * n;
            if (glm::dot(normal, eye_position - centre) <= 0) continue;
            // The face's half sides, along the two other axes.
            const glm::vec3 u(part.model[n.x != 0 ? 1 : 0] * 0.5f), v(part.model[n.z != 0 ? 1 : 2] * 0.5f);
            // Under a shearing scale the sides are not square to each other and the nearest point
            // is not found side by side: such a face keeps every lamp within its range.
            const bool square = std::abs(glm::dot(u, v)) <= 1e-4f * glm::length(u) * glm::length(v);
            PickedLights lit = picked;
            lit.lamp_count = 0;
            lit.spot = false;
            lit.lamps = {};
            for (int i = 0; i < picked.lamp_count; ++i) {
                const SceneLight& l = *picked.lamps[static_cast<std::size_t>(i)];
                const glm::vec3 to = l.position - centre;
                if (glm::dot(normal, to) <= 0) continue;
                auto along = [&](glm::vec3 axis) {
                    const float length2 = glm::dot(axis, axis);
                    return length2 > 0 ? axis * std::clamp(glm::dot(to, axis) / length2, -1.0f, 1.0f) : glm::vec3(0);
                };
                if (square && glm::length(to - along(u) - along(v)) >= l.range) continue;
                lit.lamps[static_cast<std::size_t>(lit.lamp_count++)] = &l;
                lit.spot = lit.spot || l.spot;
            }
            draw_with(lit, 6, face * 6);
        }
    };
    for (const Part& p : opaque) draw_part(p);

    glDisable(GL_CULL_FACE);
    culling = false;
    // Lines: flat ribbons, unlit, drawn just in front of what they lie on.
    std::vector<Vertex> ribbon;
    Program& flat = g.program({false, false, 0, 0});
    use(flat);
    const glm::mat4 identity(1);
    glUniformMatrix4fv(flat.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(flat.normal_matrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1)));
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
        glUniform4f(flat.color, line->color.r, line->color.g, line->color.b, line->color.a);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbon.size()));
        if (see_through) glDisable(GL_BLEND);
        ++stats.lines;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Part& p : blended) draw_part(p);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    return stats;
}

}  // namespace cb::render
