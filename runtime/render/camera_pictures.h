// The pictures of the cameras that draw into a named texture (the minimap), for the interface
// that shows them.
//
// Such a camera draws into its texture (a render target) and the interface shows it from there.
// The window's framebuffer has no depth of its own (window.cpp), so nothing is drawn straight into
// it; the software renderer finishes every drawing still in flight before it samples a texture
// that was drawn into, which holds up a frame that shows one.
//
// A map (every camera of the texture orthographic) is drawn into a picture of its own at the
// rectangle's pixels, before the frame's scene, and that picture is kept for the next frames (at
// most kMapFrames in all) while the map's camera moves less than a pixel of it. A map's few hundred
// draws then cost a frame in three, and what moves on it is never more than two frames late.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core.h"
#include "runtime/interface/layout.h"
#include "runtime/interface/view.h"
#include "runtime/render/textures.h"

struct ImDrawList;

namespace cb::render {

class ScenePass;

class CameraPictures {
public:
    // Render targets are `target_pixels` square and cleared to `background`, as are the
    // pictures drawn in place.
    CameraPictures(ScenePass& scene, TextureCache& textures, int target_pixels, Color background);
    ~CameraPictures();
    CameraPictures(const CameraPictures&) = delete;
    CameraPictures& operator=(const CameraPictures&) = delete;

    // Frames a map's picture is shown for before it is drawn again.
    static constexpr long kMapFrames = 3;

    // Starts a frame of `world` with its texture views (texture_views in view.h).
    void begin(const World& world, std::vector<TextureView> views);
    // Whether a camera draws into `texture` this frame.
    [[nodiscard]] bool live(std::string_view texture) const;
    // Shows the cameras of `texture` in `rect` (window pixels) of `list`: a map from its kept
    // picture, any other from its render target.
    void place(ImDrawList& list, std::string_view texture, const ScreenRect& rect);
    // The render target of a live `texture`, to be drawn by draw_targets this frame.
    [[nodiscard]] const RenderTarget* target(std::string_view texture);
    // Draws the cameras of the targets asked for into them, and the maps' pictures that are due
    // (the bound framebuffer changes).
    void draw_targets();
    // Camera views shown this frame: drawn into targets or kept from a frame before.
    [[nodiscard]] int drawn() const { return drawn_; }
    // Of those, the views a kept map picture showed without drawing them again.
    [[nodiscard]] int kept() const { return kept_; }

private:
    // A map's picture, kept from frame to frame.
    struct MapPicture {
        RenderTarget target;
        long drawn_in = -1, shown_in = -1;  // frames
        View view;                          // of its first camera, when drawn
        bool due = false;                   // to be drawn this frame
    };
    // The kept picture of map `texture` at `width` x `height` pixels, made or remade as needed;
    // null when `texture` is no map or the GL cannot make the picture.
    MapPicture* map_picture(const std::string& texture, int width, int height);

    ScenePass& scene_;
    TextureCache& textures_;
    int target_pixels_;
    Color background_;
    const World* world_ = nullptr;
    std::vector<TextureView> views_;
    std::vector<std::string> wanted_;  // targets to draw this frame
    std::map<std::string, MapPicture, std::less<>> maps_;
    long frame_ = 0;
    int drawn_ = 0;
    int kept_ = 0;
};

}  // namespace cb::render
