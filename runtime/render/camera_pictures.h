// The pictures of the cameras that draw into a named texture (the minimap), for the interface
// that shows them.
//
// Where an interface picture shows such a texture whole and untinted, its cameras draw straight
// into the window at that place, in the interface's drawing order (a callback in Dear ImGui's
// draw list), stretched as the square texture would be. Only a picture that is cut, round or
// tinted is drawn into the texture first and shown from it: the software renderer finishes every
// drawing still in flight before it samples a texture that was drawn into, which would hold up
// every frame that shows one.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core.h"
#include "runtime/interface/layout.h"
#include "runtime/interface/view.h"

struct ImDrawList;

namespace cb::render {

class ScenePass;
class TextureCache;
struct RenderTarget;

class CameraPictures {
public:
    // Render targets are `target_pixels` square and cleared to `background`, as are the
    // pictures drawn in place.
    CameraPictures(ScenePass& scene, TextureCache& textures, int target_pixels, Color background);

    // Starts a frame of `world` with its texture views (texture_views in view.h).
    void begin(const World& world, std::vector<TextureView> views);
    // Whether a camera draws into `texture` this frame.
    [[nodiscard]] bool live(std::string_view texture) const;
    // Draws the cameras of `texture` into `rect` (window pixels) when `list` is rendered.
    void place(ImDrawList& list, std::string_view texture, const ScreenRect& rect);
    // The render target of a live `texture`, to be drawn by draw_targets this frame.
    [[nodiscard]] const RenderTarget* target(std::string_view texture);
    // Draws the cameras of the targets asked for into them (the bound framebuffer changes).
    void draw_targets();
    // Camera views drawn this frame, into targets and in place.
    [[nodiscard]] int drawn() const { return drawn_; }

private:
    struct Placed {
        CameraPictures* owner;
        std::string texture;
        ScreenRect rect;
    };
    void draw_in_place(const Placed& placed);

    ScenePass& scene_;
    TextureCache& textures_;
    int target_pixels_;
    Color background_;
    const World* world_ = nullptr;
    std::vector<TextureView> views_;
    std::vector<std::string> wanted_;  // targets to draw this frame
    std::deque<Placed> placed_;        // stays put while the draw list points into it
    int drawn_ = 0;
};

}  // namespace cb::render
