/*
 * Merges renderers that stay put into shared meshes and notices when one stops matching its merged
 * copy. In a draw, begin() resets the counts, offer() checks each renderer against what was merged
 * and records it, and end() rebuilds every batch from those records if a renderer joined or
 * changed. members_ carries the memory between draws: an entry with a batch is merged, one with a
 * null batch is barred from merging again. Batch pointers handed out by offer() die in a rebuild,
 * so they are good until end().
 */
#include "runtime/render/static_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <tuple>

#include "runtime/render/textures.h"

namespace cb::render::scene {

namespace {

// Batches are cut by patches of ground this many metres a side, so that what lies out of the
// view is still left out a patch at a time.
constexpr float kPatch = 200;

// Covers what append() writes into the vertices as well as the texture, since a change in any of
// it makes the merged copy stale. Floats are compared exactly.
bool same_material(const Material& a, const Material& b) {
    return a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.main_texture == b.main_texture && a.main_texture_image == b.main_texture_image &&
           a.texture_offset.x == b.texture_offset.x && a.texture_offset.y == b.texture_offset.y &&
           a.texture_scale.x == b.texture_scale.x && a.texture_scale.y == b.texture_scale.y;
}

// Appends `mesh`'s own triangles as `part` draws them, in the world.
void append(MeshData& out, const MeshData& mesh, const Part& part) {
    const Material& mat = *part.material;
    // The inverse transpose keeps normals square to their faces under uneven scale: doubling x
    // halves a normal's x. The results are not brought back to unit length here.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
    // Indices count from the mesh's own first vertex, so they are moved up by what is already
    // there: after 24 vertices, index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (const Vertex& v : mesh.vertices) {
        Vertex w = v;
        const glm::vec4 p = part.model * glm::vec4(v.position[0], v.position[1], v.position[2], 1);
        const glm::vec3 n = normal_matrix * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
        w.position[0] = p.x, w.position[1] = p.y, w.position[2] = p.z;
        w.normal[0] = n.x, w.normal[1] = n.y, w.normal[2] = n.z;
        // The material's tiling as the scene shader applies it, so that the batch draws untiled.
        w.uv[0] = v.uv[0] * mat.texture_scale.x + mat.texture_offset.x;
        // Scale and offset act on v counted from the other edge: v 0.25 with scale 2 and offset
        // 0.5 gives 0.75 * 2 + 0.5 = 2, stored as 1 - 2 = -1.
        w.uv[1] = 1.0f - ((1.0f - v.uv[1]) * mat.texture_scale.y + mat.texture_offset.y);
        const std::array<float, 4> colour{mat.color.r, mat.color.g, mat.color.b, mat.color.a};
        for (std::size_t i = 0; i < 4; ++i) w.color[i] = colour[i] * v.color[i];
        out.vertices.push_back(w);
    }
    const std::size_t own = mesh.own_indices();
    for (std::size_t i = 0; i < own; ++i) out.indices.push_back(base + mesh.indices[i]);
}

}  // namespace

StaticBatches::~StaticBatches() {
    for (auto& b : batches_) release(b->buffers);
}

void StaticBatches::begin() {
    offered_count_ = 0;
    for (auto& b : batches_) {
        b->claimed = 0;
        b->hidden_part = false;
        b->parts.clear();
    }
}

// A known renderer is compared with its merged state; a new one is recorded, drawn alone in this
// draw and merged by end(). `parts` must not be empty, as rebuild() reads the first.
StaticBatch* StaticBatches::offer(const MeshRenderer& r, const glm::mat4& matrix, const MeshData* named,
                                  std::uint64_t version, const std::vector<Part>& parts) {
    const auto it = members_.find(&r);
    if (it != members_.end()) {
        Member& m = it->second;
        if (!m.batch) return nullptr;  // it moved before
        // The batch still holds the old triangles in this draw, but its claimed count now falls
        // short of its members (9 of 10, say), which shows that it cannot be drawn whole. The
        // renderer is not recorded, so the rebuild leaves it out.
        if (m.matrix != matrix || m.version != version || !same_material(m.material, r.material)) {
            m.batch = nullptr;  // drawn alone from now on
            changed_ = true;
            return nullptr;
        }
        record(r, matrix, named, version, parts);
        ++m.batch->claimed;
        return m.batch;
    }
    changed_ = true;
    record(r, matrix, named, version, parts);
    return nullptr;
}

void StaticBatches::record(const MeshRenderer& r, const glm::mat4& matrix, const MeshData* named, std::uint64_t version,
                           const std::vector<Part>& parts) {
    if (offered_count_ == offered_.size()) offered_.emplace_back();
    Offered& o = offered_[offered_count_++];
    o.renderer = &r;
    o.matrix = matrix;
    o.named = named;
    o.version = version;
    o.parts.assign(parts.begin(), parts.end());
}

// A member that is merely not offered sets no flag: its batch stays, with fewer claimed than
// members.
void StaticBatches::end(TextureCache& textures, LightPicker& lights, float corners) {
    if (!changed_) return;
    changed_ = false;
    rebuild(textures, lights, corners);
}

void StaticBatches::rebuild(TextureCache& textures, LightPicker& lights, float corners) {
    for (auto& b : batches_) release(b->buffers);
    batches_.clear();
    // Entries with a batch point at what was just destroyed, so they go and are made afresh below.
    // The null ones stay, which keeps renderers that moved from being merged again.
    std::erase_if(members_, [](const auto& m) { return m.second.batch != nullptr; });
    // texture, closed, mirrored, small, patch, the lamps that reach it
    using Key = std::tuple<unsigned, bool, bool, bool, int, int, std::array<const SceneLight*, kMaxLamps>>;
    struct Group {
        MeshData mesh;
        StaticBatch* batch;
    };
    std::map<Key, Group> groups;
    // Each basic shape is made when first needed and then shared by the whole rebuild.
    std::array<MeshData, static_cast<std::size_t>(BasicShape::count_)> shapes{};
    for (const Offered& o : std::span(offered_).first(offered_count_)) {
        const Material& mat = o.renderer->material;
        if (members_.contains(o.renderer)) continue;  // moved in this draw
        const unsigned texture = mat.main_texture.empty() ? 0 : textures.named(mat.main_texture);
        // All of a renderer's parts go to the batch of its first, so that it leaves as a whole.
        const Part& first = o.parts.front();
        const bool closed = first.shape == BasicShape::box;
        // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) turns the
        // winding round, (-1, -1, 1) does not.
        const bool mirrored = closed && glm::determinant(glm::mat3(first.model)) < 0;
        const PickedLights lit = lights.pick(first.center, first.radius);
        std::array<const SceneLight*, kMaxLamps> lamps = lit.lamps;
        static_assert(kMaxLamps == 2);
        // Ordered by address, so that lamps A, B and B, A give one key and not two batches.
        // std::less orders unrelated pointers, which a bare < does not promise.
        if (lit.lamp_count == 2 && std::less<>()(lamps[1], lamps[0])) std::swap(lamps[0], lamps[1]);
        // floor, not a cast, picks the patch: x = -10 falls in -1 and x = 10 in 0, where
        // truncation would put both in 0 and make that patch twice as wide.
        const Key key{texture,
                      closed,
                      mirrored,
                      first.radius < corners,
                      static_cast<int>(std::floor(first.center.x / kPatch)),
                      static_cast<int>(std::floor(first.center.z / kPatch)),
                      lamps};
        auto [at, fresh] = groups.try_emplace(key);
        Group& g = at->second;
        if (fresh) {
            batches_.push_back(std::make_unique<StaticBatch>());
            // The batch lives on the heap, so this pointer holds while batches_ grows.
            g.batch = batches_.back().get();
            g.batch->texture = texture;
            g.batch->closed = closed;
            g.batch->mirrored = mirrored;
            g.batch->small = first.radius < corners;
        }
        for (const Part& p : o.parts) {
            std::size_t shape = static_cast<std::size_t>(p.shape);
            if (!o.named && shapes[shape].vertices.empty()) shapes[shape] = make_mesh(p.shape);
            append(g.mesh, o.named ? *o.named : shapes[shape], p);
            g.batch->spheres.emplace_back(p.center, p.radius);
        }
        ++g.batch->members;
        // The state as merged, which offer() compares with in later draws.
        members_[o.renderer] = {o.matrix, mat, o.version, g.batch};
    }
    for (auto& [key, g] : groups) {
        StaticBatch& b = *g.batch;
        b.buffers = upload(g.mesh);
        // A sphere round the parts' spheres.
        glm::vec3 low(INFINITY), high(-INFINITY);
        // First a box round all the spheres, then the reach from its middle. Spheres of radius 1
        // at x = 0 and x = 10 span -1 to 11, so the centre is 5 and the radius 5 + 1 = 6.
        for (const glm::vec4& s : b.spheres) {
            low = glm::min(low, glm::vec3(s) - s.w);
            high = glm::max(high, glm::vec3(s) + s.w);
        }
        b.center = 0.5f * (low + high);
        for (const glm::vec4& s : b.spheres) b.radius = std::max(b.radius, glm::length(glm::vec3(s) - b.center) + s.w);
    }
}

}  // namespace cb::render::scene
