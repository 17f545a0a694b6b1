#include "runtime/render/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/render/gl.h"
#include "runtime/render/mesh_buffers.h"
#include "runtime/render/mesh_library.h"
#include "runtime/render/meshes.h"
#include "runtime/render/particle_pass.h"
#include "runtime/render/particles.h"
#include "runtime/render/scene_lights.h"
#include "runtime/render/scene_parts.h"
#include "runtime/render/scene_programs.h"
#include "runtime/render/scene_shaders.h"
#include "runtime/render/shader_program.h"
#include "runtime/render/shadow_casters.h"
#include "runtime/render/shadow_map.h"
#include "runtime/render/static_batches.h"
#include "runtime/render/textures.h"

namespace cb::render {

using namespace scene;

namespace {

constexpr int kMaxLights = 8;

// The light of the sky and the ground when a world's suns give the default brightness (linear).
constexpr glm::vec3 kSkyLight{0.42f, 0.47f, 0.56f};
constexpr glm::vec3 kGroundLight{0.30f, 0.27f, 0.22f};
// The sky drawn behind everything, and the haze that distant things fade into (sRGB).
constexpr glm::vec3 kHorizon{0.78f, 0.86f, 0.93f};
constexpr glm::vec3 kZenith{0.36f, 0.58f, 0.88f};
constexpr glm::vec3 kSunGlow{0.25f, 0.2f, 0.1f};
constexpr float kFogStart = 40;           // metres of clear air before the haze begins
constexpr float kFogThickness = 0.0045f;  // per metre beyond
// Parts smaller than this (by their bounding sphere) take their haze at their corners: across
// them the haze changes too little to see, and the long roads and the ground keep it per pixel.
constexpr float kFogAtCorners = 25;
// The sun's shadow map covers a square of kShadowHalfExtent metres each way round a point
// kShadowAhead metres ahead of the eye along the ground (the bus and the road it drives into),
// in kShadowTexels a side (about 9 cm a texel), and reaches kShadowDepth metres up and down the
// sun's rays from there. A sun lower than kLowestSun (the sine of its height) casts none. Parts
// larger than kLargestCaster (by their bounding sphere: the buildings, the ground) cast none, so
// the streets stay in the sun and what stands and moves on them shows its own shadow.
constexpr float kLargestCaster = 20;
constexpr float kShadowHalfExtent = 45;
constexpr float kShadowAhead = 22;
constexpr float kShadowDepth = 150;
constexpr int kShadowTexels = 1024;
constexpr float kLowestSun = 0.2f;
// A small part (a car, a figure, a prop: its bounding sphere smaller than this) that comes
// within the near plane of the eye is not drawn, rather than cut open by it.
constexpr float kHiddenWhenNear = 6;
// The opaque meshes are handed to the GL in this many shares of their indices, each flushed: a
// software GL rasterizes what it was handed on its own threads while the main thread goes on with
// the next share, where it would otherwise start only once the whole pass is in.
constexpr long kOpaqueShares = 8;

glm::vec3 to_linear(glm::vec3 c) { return c * c; }  // as the shader does

}  // namespace

struct ScenePass::Gpu {
    std::map<int, Program> programs;  // made on first use
    std::array<MeshBuffers, static_cast<std::size_t>(BasicShape::count_)> meshes{};
    // The library's meshes, uploaded when first drawn and again when the name gets a new mesh.
    struct Named {
        MeshBuffers buffers;
        std::uint64_t version = 0;
    };
    std::unordered_map<std::string, Named> named;
    GLuint line_vao = 0, line_vbo = 0;
    GLuint repeat_sampler = 0;  // materials tile and scroll their textures
    GLuint sky_program = 0;
    GLuint shadow_program = 0;
    GLint shadow_model = -1, shadow_view_proj = -1;
    std::unique_ptr<ShadowMap> shadow_map;   // made when a sun first casts shadows
    std::unique_ptr<ShadowCasters> casters;  // with it
    ParticleSystem particles;
    ParticlePass particle_pass;
    GLint sky_inverse = -1, sky_horizon = -1, sky_zenith = -1, sky_sun = -1, sky_glow = -1;
    StaticBatches batches;
    long draws = 0;

    Gpu() {
        // The two programs every scene needs are made at once, so that a broken GL fails here.
        program({true, false, 1, 0});
        program({false, false, 0, 0});
        sky_program = link_program("the sky shader", "", kSkyVertexShader, kSkyFragmentShader);
        sky_inverse = glGetUniformLocation(sky_program, "u_inverse_view_proj");
        sky_horizon = glGetUniformLocation(sky_program, "u_horizon");
        sky_zenith = glGetUniformLocation(sky_program, "u_zenith");
        sky_sun = glGetUniformLocation(sky_program, "u_sun_direction");
        sky_glow = glGetUniformLocation(sky_program, "u_sun_glow");
        shadow_program = link_program("the shadow map shader", "", kShadowVertexShader, kShadowFragmentShader);
        shadow_model = glGetUniformLocation(shadow_program, "u_model");
        shadow_view_proj = glGetUniformLocation(shadow_program, "u_view_proj");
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
        // One mip level a pixel, filtered within it: half the texel reads of blending two levels,
        // which a software renderer pays for at every pixel, for a step between levels that the
        // city's textures hardly show.
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(repeat_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ~Gpu() {
        glDeleteSamplers(1, &repeat_sampler);
        for (auto& m : meshes) release(m);
        for (auto& [name, m] : named) release(m.buffers);
        glDeleteBuffers(1, &line_vbo);
        glDeleteVertexArrays(1, &line_vao);
        for (auto& [key, p] : programs) glDeleteProgram(p.id);
        glDeleteProgram(sky_program);
        glDeleteProgram(shadow_program);
    }
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    Program& program(Variant v) {
        auto it = programs.find(v.key());
        if (it == programs.end()) it = programs.emplace(v.key(), make_program(v)).first;
        return it->second;
    }

    const MeshBuffers& buffers(const std::string& name, const MeshLibrary::Entry& entry) {
        Named& n = named[name];
        if (n.version != entry.version) {
            release(n.buffers);
            n.buffers = upload(entry.data);
            n.version = entry.version;
        }
        return n.buffers;
    }
};

ScenePass::ScenePass(TextureCache& textures, const MeshLibrary& meshes)
    : gpu_(std::make_unique<Gpu>()), textures_(textures), meshes_(meshes) {}
ScenePass::~ScenePass() = default;

SceneStats ScenePass::draw(const World& world, const View& view, const DrawArea& area, Color background, Lamps lamps) {
    SceneStats stats;
    Gpu& g = *gpu_;
    const long this_draw = ++g.draws;
    const int width = area.width, height = area.height;
    // A map (the lamps left out) is drawn plain: no shadows, haze or sky.
    const bool full_look = lamps == Lamps::on && !view.orthographic;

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
    const glm::vec3 eye_position = to_glm(view.position);

    LightPicker lights(world);
    stats.lights = std::min(lights.total(), kMaxLights);
    // The sky's light follows the brightness of the first sun, so that a dimmed sun (dusk) dims
    // the whole street and the lamps show.
    const SceneLight* sun = lights.first_sun();
    const float daylight = sun ? std::clamp(glm::length(sun->color) / 1.8f, 0.08f, 1.2f) : 1.0f;
    const glm::vec3 sky_light = kSkyLight * daylight, ground_light = kGroundLight * daylight;
    const glm::vec3 fog_colour = to_linear(kHorizon * std::min(daylight * 1.1f, 1.0f));

    // Meshes: the opaque ones nearest first (what they hide is then never shaded; by their
    // centres, so that the ground under everything comes late), then the see-through ones from
    // far to near. Parts outside the view are not drawn.
    const Frustum frustum(view_proj);
    std::vector<Part> opaque, blended, parts;
    const bool shadowed = full_look && shadows_ && sun != nullptr && sun->direction.y < -kLowestSun;
    std::optional<Frustum> sun_view;
    if (shadowed) {
        if (!g.shadow_map) {
            g.shadow_map = std::make_unique<ShadowMap>(kShadowTexels);
            g.casters = std::make_unique<ShadowCasters>(2 * kShadowHalfExtent / kShadowTexels);
        }
        g.casters->clear();
        glm::vec3 ahead = glm::vec3(eye[2]);
        ahead.y = 0;
        ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) * kShadowAhead : glm::vec3(0);
        const glm::vec3 focus(eye_position.x + ahead.x, 0, eye_position.z + ahead.z);
        g.shadow_map->aim(focus, sun->direction, kShadowHalfExtent, kShadowDepth);
        sun_view.emplace(g.shadow_map->view_proj());
    }
    g.batches.begin();
    for (const MeshRenderer* r : world.find_components<MeshRenderer>()) {
        if (!r->enabled() || !draws_layer(view.layers, r->layer)) continue;
        parts.clear();
        const MeshLibrary::Entry* named = r->mesh.empty() ? nullptr : meshes_.find(r->mesh);
        const glm::mat4 object_matrix = world_matrix(r->object());
        if (named) {
            const glm::mat4 model = glm::scale(object_matrix, to_glm(r->size));
            const float scale = std::max(
                {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
            Part p{BasicShape::count_, model, &r->material};
            p.center = glm::vec3(model * glm::vec4(named->center[0], named->center[1], named->center[2], 1));
            p.radius = named->radius * scale;
            p.named = &g.buffers(r->mesh, *named);
            if (r->lit_lamps != 0 && !named->data.lamps.empty()) {
                p.lamps = &named->data.lamps;
                p.lit_lamps = r->lit_lamps;
            }
            parts.push_back(p);
        } else {
            add_parts(*r, object_matrix, parts);
        }
        const bool see_through = r->material.color.a < 0.999f;
        // What stays put is drawn with its batch (its own lamps shine apart, and a picture made at
        // run time is no texture of the library's).
        StaticBatch* batch =
            r->stays_put && !see_through && !parts.front().lamps && !r->material.main_texture_image
                ? g.batches.offer(*r, object_matrix, named ? &named->data : nullptr, named ? named->version : 0, parts)
                : nullptr;
        std::vector<Part>& list = batch ? batch->parts : see_through ? blended : opaque;
        for (Part& p : parts) {
            p.sun_shadowed = sun_view && sun_view->may_see(p.center, p.radius);
            if (p.radius < kHiddenWhenNear && glm::length(p.center - eye_position) < p.radius + near_plane) {
                if (batch) batch->hidden_part = true;
                continue;
            }
            if (frustum.may_see(p.center, p.radius)) list.push_back(p);
            if (sun_view && !see_through && r->cast_shadows && p.radius < kLargestCaster &&
                sun_view->may_see(p.center, p.radius))
                named ? g.casters->add(named->data, named->version, p.model) : g.casters->add(p.shape, p.model);
        }
    }

    // A batch is drawn whole when all its renderers were seen as they were, none of its parts is
    // too near the eye, and its parts' lamps can be one set: at most kMaxLamps of one kind (the
    // kinds differ in the shader), with every lamp that reaches a part among them. A lamp that
    // does not reach a part adds nothing to it, so the picture is the one its parts draw alone.
    for (auto& owned : g.batches.batches()) {
        StaticBatch& b = *owned;
        if (b.claimed == 0) continue;
        bool whole = b.claimed == b.members && !b.hidden_part;
        PickedLights& all = b.lights;
        all = {};
        bool shadowed_part = false;
        for (std::size_t i = 0; whole && i < b.spheres.size(); ++i) {
            const glm::vec3 centre(b.spheres[i]);
            const float radius = b.spheres[i].w;
            shadowed_part = shadowed_part || (sun_view && sun_view->may_see(centre, radius));
            if (lamps == Lamps::off) continue;
            const PickedLights picked = lights.pick(centre, radius);
            if (i == 0) {
                all.suns = picked.suns;
                all.sun_count = picked.sun_count;
            }
            whole = picked.reaching <= kMaxLamps;
            for (int k = 0; whole && k < picked.lamp_count; ++k) {
                const SceneLight* l = picked.lamps[static_cast<std::size_t>(k)];
                const auto end = all.lamps.begin() + all.lamp_count;
                if (std::find(all.lamps.begin(), end, l) != end) continue;
                if (all.lamp_count == kMaxLamps || (all.lamp_count > 0 && l->spot != all.spot)) {
                    whole = false;
                    break;
                }
                all.lamps[static_cast<std::size_t>(all.lamp_count++)] = l;
                all.spot = l->spot;
            }
        }
        if (lamps == Lamps::off) {
            const PickedLights picked = lights.pick(b.center, 0);
            all.suns = picked.suns;
            all.sun_count = picked.sun_count;
        }
        if (!whole) {
            opaque.insert(opaque.end(), b.parts.begin(), b.parts.end());
            continue;
        }
        if (!frustum.may_see(b.center, b.radius)) continue;
        Part p{BasicShape::count_, glm::mat4(1), &b.material, b.center, b.radius, &b.buffers};
        p.batch = &b;
        p.sun_shadowed = shadowed_part;
        opaque.push_back(p);
        ++stats.batches;
    }

    // The sun's view first: the depth of every caster, into the shadow map.
    if (sun_view) {
        ShadowMap& map = *g.shadow_map;
        map.begin();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        // Sloped faces are pushed back by their slope, so that a lit face does not shadow itself.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2, 4);
        glUseProgram(g.shadow_program);
        glUniformMatrix4fv(g.shadow_view_proj, 1, GL_FALSE, glm::value_ptr(map.view_proj()));
        // Every caster at once, its triangles already in the world (an unmirrored box's faces
        // turned to the sun wind counter-clockwise in the map).
        const glm::mat4 in_the_world(1);
        glUniformMatrix4fv(g.shadow_model, 1, GL_FALSE, glm::value_ptr(in_the_world));
        g.casters->draw(GL_CCW);
        glDisable(GL_POLYGON_OFFSET_FILL);
        map.end();
        stats.shadow_casters = g.casters->count();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, map.texture());
        glBindSampler(1, 0);
    }
    const glm::mat4 shadow_lookup = sun_view ? g.shadow_map->lookup() : glm::mat4(1);
    const int shadow_kind = !sun_view ? 0 : soft_shadows_ ? 2 : 1;

    glViewport(area.x, area.y, width, height);
    // The clear keeps to the area too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, width, height);
    glClearColor(background.r, background.g, background.b, 1);
    glDepthMask(GL_TRUE);
    // The sky covers every pixel that nothing opaque does, so a full view clears its depth only.
    glClear(full_look ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.repeat_sampler);

    // Makes `p` current; the first time in this draw it gets the view, the sky and the haze.
    auto use = [&](Program& p) {
        glUseProgram(p.id);
        if (p.drawn_in == this_draw) return;
        p.drawn_in = this_draw;
        p.loaded = {};
        p.loaded.sun_count = p.loaded.lamp_count = -1;
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform1i(p.texture, 0);
        glUniform3fv(p.sky_light, 1, glm::value_ptr(sky_light));
        glUniform3fv(p.ground_light, 1, glm::value_ptr(ground_light));
        glUniform3fv(p.eye, 1, glm::value_ptr(eye_position));
        glUniform3fv(p.fog_color, 1, glm::value_ptr(fog_colour));
        glUniform2f(p.fog, kFogStart, kFogThickness);
        if (p.shadow_map >= 0) {
            glUniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_lookup));
            glUniform1i(p.shadow_map, 1);
            glUniform2f(p.shadow_texel, 1.0f / kShadowTexels, 1.0f / kShadowTexels);
        }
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
        std::array<float, kMaxLamps> reach{};  // one over the range, which the shader multiplies by
        for (int i = 0; i < picked.lamp_count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const SceneLight& l = *picked.lamps[k];
            position[k] = l.position;
            direction[k] = l.direction;
            color[k] = l.color;
            reach[k] = 1.0f / l.range;
        }
        if (picked.sun_count > 0) {
            glUniform3fv(p.sun_direction, picked.sun_count, glm::value_ptr(sun_direction[0]));
            glUniform3fv(p.sun_color, picked.sun_count, glm::value_ptr(sun_color[0]));
        }
        if (picked.lamp_count > 0) {
            glUniform3fv(p.lamp_position, picked.lamp_count, glm::value_ptr(position[0]));
            glUniform3fv(p.lamp_direction, picked.lamp_count, glm::value_ptr(direction[0]));
            glUniform3fv(p.lamp_color, picked.lamp_count, glm::value_ptr(color[0]));
            glUniform1fv(p.lamp_reach, picked.lamp_count, reach.data());
        }
        p.loaded = picked;
    };

    for (std::vector<Part>* list : {&opaque, &blended})
        for (Part& p : *list) p.distance = glm::length(p.center - eye_position);
    std::sort(opaque.begin(), opaque.end(), [](const Part& a, const Part& b) { return a.distance < b.distance; });
    std::sort(blended.begin(), blended.end(), [](const Part& a, const Part& b) { return a.distance > b.distance; });

    // A part's mesh: its named one, else its basic shape's.
    auto mesh_of = [&](const Part& p) -> const MeshBuffers& {
        return p.named ? *p.named : g.meshes[static_cast<std::size_t>(p.shape)];
    };
    bool culling = false;
    glCullFace(GL_BACK);
    auto draw_part = [&](const Part& part) {
        const Material& mat = *part.material;
        unsigned texture = 0;
        if (mat.main_texture_image) texture = textures_.image(mat.main_texture_image);
        if (!texture && !mat.main_texture.empty()) texture = textures_.named(mat.main_texture);
        if (part.batch) texture = part.batch->texture;
        PickedLights picked = part.batch ? part.batch->lights : lights.pick(part.center, part.radius);
        if (lamps == Lamps::off) {
            picked.lamp_count = 0;
            picked.spot = false;
        }
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
        // A box is closed, so the faces turned away are never seen: not drawing them halves its
        // pixels. The world is left-handed, so a face seen from outside winds clockwise on the
        // screen, and a mirroring scale turns that round.
        const bool closed = part.batch ? part.batch->closed : part.shape == BasicShape::box;
        if (closed != culling) {
            closed ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            culling = closed;
        }
        const bool mirrored = part.batch ? part.batch->mirrored : closed && glm::determinant(glm::mat3(part.model)) < 0;
        if (closed) glFrontFace(mirrored ? GL_CCW : GL_CW);
        const MeshBuffers& mesh = mesh_of(part);
        glBindVertexArray(mesh.vao);
        const bool small = part.batch ? part.batch->small : part.radius < kFogAtCorners;
        const int fog = !full_look ? 0 : small ? 2 : 1;
        auto draw_with = [&](const PickedLights& lit, GLsizei count, std::size_t first) {
            Program& p = g.program({true, texture != 0, lit.sun_count, lit.lamp_count, lit.spot, fog,
                                    lit.sun_count > 0 && part.sun_shadowed ? shadow_kind : 0});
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
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, buffer_offset(first * sizeof(std::uint32_t)));
            ++stats.draw_calls;
        };
        ++stats.meshes;
        if (!closed || picked.lamp_count == 0 || view.orthographic || part.batch) {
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
    long opaque_indices = 0, unflushed = 0;
    for (const Part& p : opaque) opaque_indices += mesh_of(p).count;
    for (const Part& p : opaque) {
        draw_part(p);
        unflushed += mesh_of(p).count;
        if (unflushed * kOpaqueShares >= opaque_indices) {
            glFlush();
            unflushed = 0;
        }
    }
    glDisable(GL_CULL_FACE);
    culling = false;
    // The lamps that shine, over their faces as they are when off: unlit, in their own colours.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    for (const Part& part : opaque) {
        if (!part.lamps) continue;
        Program& glow = g.program({false, false, 0, 0, false, full_look});
        use(glow);
        glUniformMatrix4fv(glow.model, 1, GL_FALSE, glm::value_ptr(part.model));
        glUniform4f(glow.color, 1, 1, 1, 1);
        glBindVertexArray(part.named->vao);
        // Lit lamps whose faces follow one another in the indices are drawn in one call.
        std::uint32_t first = 0, end = 0;
        auto draw_run = [&] {
            if (end == first) return;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), GL_UNSIGNED_INT,
                           buffer_offset(first * sizeof(std::uint32_t)));
            ++stats.draw_calls;
        };
        for (const LampFaces& lamp : *part.lamps) {
            if ((part.lit_lamps & lamp_bit(lamp.role)) == 0) continue;
            if (lamp.first != end) {
                draw_run();
                first = lamp.first;
            }
            end = lamp.first + lamp.count;
        }
        draw_run();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The sky, where nothing opaque stands (at the far plane, behind everything).
    if (full_look) {
        glUseProgram(g.sky_program);
        const glm::mat4 inverse = glm::inverse(view_proj);
        glUniformMatrix4fv(g.sky_inverse, 1, GL_FALSE, glm::value_ptr(inverse));
        const glm::vec3 dim(std::min(daylight * 1.1f, 1.0f));
        const glm::vec3 horizon = kHorizon * dim, zenith = kZenith * dim;
        glUniform3fv(g.sky_horizon, 1, glm::value_ptr(horizon));
        glUniform3fv(g.sky_zenith, 1, glm::value_ptr(zenith));
        const glm::vec3 sun_direction = sun ? sun->direction : glm::vec3(0, -1, 0);
        const glm::vec3 glow = sun ? kSunGlow * dim : glm::vec3(0);
        glUniform3fv(g.sky_sun, 1, glm::value_ptr(sun_direction));
        glUniform3fv(g.sky_glow, 1, glm::value_ptr(glow));
        glDepthMask(GL_FALSE);
        glBindVertexArray(g.line_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    // Lines: flat ribbons, unlit, drawn just in front of what they lie on.
    std::vector<Vertex> ribbon;
    Program& flat = g.program({false, false, 0, 0, false, full_look ? 1 : 0});
    use(flat);
    const glm::mat4 identity(1);
    glUniformMatrix4fv(flat.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(flat.normal_matrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1)));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glBindVertexArray(g.line_vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.line_vbo);
    for (const LineRenderer* line : world.find_components<LineRenderer>()) {
        if (!line->enabled() || line->points.size() < 2 || !draws_layer(view.layers, line->layer)) continue;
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
        ++stats.draw_calls;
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

    // Particles last, in the main view only (not on a map).
    if (full_look) {
        g.particles.update(world);
        g.particle_pass.draw(g.particles, view_proj, eye_position, glm::vec3(eye[0]), glm::vec3(eye[1]));
        stats.particles = static_cast<int>(g.particles.live());
    }

    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    if (sun_view) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    g.batches.end(textures_, lights, kFogAtCorners);
    return stats;
}

}  // namespace cb::render
