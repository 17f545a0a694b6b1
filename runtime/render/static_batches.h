// What never moves, drawn merged. The parts of the renderers that a scene marks as staying put
// (MeshRenderer::stays_put: the city's buildings, roads and kerbs) are merged, once the scene has
// drawn its first frame, into one mesh per look (texture, culling and haze) and patch of ground,
// their matrices, colours and tiling written into the vertices (and those lit by other lamps
// apart), and each such mesh is drawn in one
// call where its parts would each take one. A renderer that turns out to move or change its
// material after all leaves its batch for good and is drawn alone, where it now is; the batches are
// made again without it after that draw.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "runtime/render/mesh_buffers.h"
#include "runtime/render/scene_lights.h"
#include "runtime/render/scene_parts.h"

namespace cb::render {
class TextureCache;
}

namespace cb::render::scene {

struct StaticBatch {
    MeshBuffers buffers;
    Material material;  // white and untiled: the vertices hold the parts' own
    unsigned texture = 0;
    bool closed = false;    // boxes only: the faces turned away are not drawn
    bool mirrored = false;  // their matrices mirror, so front faces wind the other way
    bool small = false;     // its parts take their haze at their corners
    glm::vec3 center{};
    float radius = 0;
    std::vector<glm::vec4> spheres;  // its parts' bounding spheres (centre, radius)
    std::size_t members = 0;         // renderers merged in it

    // In the current draw: the renderers seen as they were, their parts (drawn one by one when
    // the batch cannot be drawn whole), and the lights the whole batch is drawn with.
    std::size_t claimed = 0;
    bool hidden_part = false;  // one of its parts is too near the eye to be drawn
    std::vector<Part> parts;
    PickedLights lights{};
};

class StaticBatches {
public:
    StaticBatches() = default;
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Starts a draw.
    void begin();
    // Offers renderer `r` that stays put, drawn as `parts` at `matrix` (`named`: its named mesh,
    // of `version`, or null for a basic shape). Returns its batch when the batch draws it in this
    // draw (its parts are then kept there), or null when it is to be drawn alone.
    StaticBatch* offer(const MeshRenderer& r, const glm::mat4& matrix, const MeshData* named, std::uint64_t version,
                       const std::vector<Part>& parts);
    // The batches of the current draw.
    [[nodiscard]] std::vector<std::unique_ptr<StaticBatch>>& batches() { return batches_; }
    // Ends a draw: makes the batches again when a renderer joined or left them. `corners`: parts
    // smaller than this take their haze at their corners.
    void end(TextureCache& textures, LightPicker& lights, float corners);

private:
    struct Member {
        glm::mat4 matrix;
        Material material;
        std::uint64_t version = 0;
        StaticBatch* batch = nullptr;  // null: it moved, and is drawn alone from now on
    };
    struct Offered {
        const MeshRenderer* renderer;
        glm::mat4 matrix;
        const MeshData* named;
        std::uint64_t version;
        std::vector<Part> parts;
    };
    void record(const MeshRenderer& r, const glm::mat4& matrix, const MeshData* named, std::uint64_t version,
                const std::vector<Part>& parts);
    void rebuild(TextureCache& textures, LightPicker& lights, float corners);

    std::unordered_map<const MeshRenderer*, Member> members_;
    std::vector<std::unique_ptr<StaticBatch>> batches_;
    // Kept from draw to draw (only the first offered_count_ are this draw's), so that their part
    // lists keep their memory instead of being allocated again for every renderer every frame.
    std::vector<Offered> offered_;
    std::size_t offered_count_ = 0;
    bool changed_ = false;
};

}  // namespace cb::render::scene
