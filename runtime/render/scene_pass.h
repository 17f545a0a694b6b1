// Draws the world's meshes (MeshRenderer) and lines (LineRenderer) from a view, lit by the world's
// Light components. Reads the world only.
//
// Lighting, added up in linear light and shown in sRGB: the sky's light from above and the ground's
// bounce from below (so no face is black), scaled by the first sun's brightness, plus the enabled
// Lights on active objects: directional lights (at most 4) shine along their object's forward axis
// on everything; point lights fall off to nothing at their range, spot lights are point lights
// limited to a cone about their forward axis, and each mesh is lit by the 2 nearest of those whose
// range reaches it (a box face by face, each face by those of them that stand before it within
// range of it). Colour times intensity is what a light adds, so a scenery animator that changes the
// intensity shows at once. A world without any light gets a default sun. The first sun casts
// shadows through a shadow map (shadow_map.h) over the ground ahead of the eye: every part that
// casts one (not the ground and what lies flat on it, nor parts as large as a building) is drawn
// into it, and every lit face takes that sun's light away where the map says it is hidden,
// blended over a texel or two at the edges. The sky, ground and directional terms are reckoned at
// the mesh's corners (exact for flat faces), the point and spot lights at each pixel, and the haze
// at each pixel of the large parts (the ground, the long roads) and at the corners of the others,
// across which it changes too little to see. Far things fade
// into the horizon's haze; the sky is a gradient drawn where nothing stands. Opaque meshes are
// drawn nearest first, boxes without their far faces, and what lies outside the view is not drawn
// at all. Lines are unlit ribbons lying flat (their width across the line, in the horizontal
// plane). Materials whose colour is not opaque are blended after the opaque ones, farthest first. A
// map (drawn with the lamps off, or any orthographic view) is drawn plain: no shadows, haze or sky,
// on its background colour.
#pragma once

#include <memory>

#include "platform/core.h"
#include "runtime/interface/view.h"

namespace cb::render {

class MeshLibrary;
class TextureCache;

// Where in the bound framebuffer a view is drawn, in its pixels from the bottom left, and the
// shape of the picture (width over height; 0: the area's own), so that a square picture can be
// drawn stretched into an area of another shape.
struct DrawArea {
    int x = 0, y = 0, width = 0, height = 0;
    float aspect = 0;
};

struct SceneStats {
    int meshes = 0;      // mesh parts drawn, each batch of what stays put as one
    int batches = 0;     // of those, batches
    int draw_calls = 0;  // the GL draws of meshes and lines (the shadow map's not counted)
    int lines = 0;
    int lights = 0;
    int shadow_casters = 0;  // parts drawn into the sun's shadow map
    int particles = 0;
};

class ScenePass {
public:
    // Named meshes (MeshRenderer::mesh) come from `meshes`, which outlives the pass.
    ScenePass(TextureCache& textures, const MeshLibrary& meshes);
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // Whether point and spot lights light the picture (a map leaves them out).
    enum class Lamps { on, off };

    // Clears the bound framebuffer's viewport of `width` x `height` pixels to `background` and
    // draws the world as seen from `view`.
    SceneStats draw(const World& world, const View& view, int width, int height, Color background,
                    Lamps lamps = Lamps::on) {
        return draw(world, view, DrawArea{0, 0, width, height}, background, lamps);
    }
    // The same within `area` only: what lies outside it is left as it was.
    SceneStats draw(const World& world, const View& view, const DrawArea& area, Color background,
                    Lamps lamps = Lamps::on);

    // Whether the sun casts shadows, and whether their edges are blurred wider (quality
    // settings; shadows on and edges narrow unless set).
    void set_shadows(bool on) { shadows_ = on; }
    [[nodiscard]] bool shadows() const { return shadows_; }
    void set_soft_shadows(bool on) { soft_shadows_ = on; }

private:
    struct Gpu;
    bool shadows_ = true;
    bool soft_shadows_ = false;
    std::unique_ptr<Gpu> gpu_;
    TextureCache& textures_;
    const MeshLibrary& meshes_;
};

}  // namespace cb::render
