/*
 * Shows what cameras see as pictures in the interface. For each frame, begin takes the views,
 * place puts their images in the draw list and notes which are needed, and draw_targets then
 * renders those. Textures with only orthographic views get a target of their own at on-screen
 * size, which may be kept for several frames; others use a shared target of fixed size, drawn
 * whenever it was asked for. The world given to begin must stay alive until draw_targets is done.
 */
#include "runtime/render/camera_pictures.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "runtime/render/gl.h"
#include "runtime/render/interface_pictures.h"
#include "runtime/render/scene_pass.h"
#include "runtime/render/textures.h"

namespace cb::render {

CameraPictures::CameraPictures(ScenePass& scene, TextureCache& textures, int target_pixels, Color background)
    : scene_(scene), textures_(textures), target_pixels_(target_pixels), background_(background) {}

CameraPictures::~CameraPictures() {
    // Only the map targets are owned here; the shared ones belong to the texture cache. The GL
    // context must still be current.
    for (auto& [name, m] : maps_) free_target(m.target);
}

void CameraPictures::begin(const World& world, std::vector<TextureView> views) {
    world_ = &world;
    views_ = std::move(views);
    wanted_.clear();
    drawn_ = kept_ = 0;
    // Map pictures compare their own frame numbers with this one, so begin must run exactly once a
    // frame.
    ++frame_;
}

CameraPictures::MapPicture* CameraPictures::map_picture(const std::string& texture, int width, int height) {
    const View* first = nullptr;
    // One perspective view is enough to refuse the texture. The first view alone stands for the
    // picture when movement is checked.
    for (const TextureView& v : views_) {
        if (v.texture != texture) continue;
        if (!v.view.orthographic) return nullptr;
        if (!first) first = &v.view;
    }
    if (!first || width <= 0 || height <= 0) return nullptr;
    MapPicture& m = maps_[texture];
    if (m.target.width != width || m.target.height != height) {
        free_target(m.target);
        m.target = make_target(width, height);
    }
    // The failed entry is erased, so the next call tries afresh, and the null result sends place
    // to the shared target.
    if (!m.target.complete) {
        free_target(m.target);
        maps_.erase(texture);
        return nullptr;
    }
    // Drawn again when it was not shown the frame before, is kMapFrames old, or its camera has
    // moved or turned by a pixel of it since.
    const float pixel = 2 * first->orthographic_size / static_cast<float>(height);
    // A quaternion and its negative are the same rotation, hence the absolute value in the dot
    // product below; the max keeps rounding just above 1 from giving the square root a negative
    // number.
    const Quat a = first->rotation, b = m.view.rotation;
    // The angle between the two (radians, near enough for small ones), which carries the
    // picture's corners, about 1.5 half heights from its middle, that far.
    const float angle = 2 * std::sqrt(2 * std::max(1 - std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 0.0f));
    // With an orthographic size of 50 on 200 pixels, a pixel is 0.5 units: a move beyond 0.5 or a
    // turn beyond 0.5 / 75, about 0.0067 radians, counts.
    const bool moved = (first->position - m.view.position).length() > pixel ||
                       angle * first->orthographic_size * 1.5f > pixel ||
                       first->orthographic_size != m.view.orthographic_size;
    m.due = m.shown_in != frame_ - 1 || frame_ - m.drawn_in >= kMapFrames || moved;
    m.shown_in = frame_;
    if (m.due) {
        // Stored only when the picture is due, so slow movement adds up against the last drawn
        // view: at 0.4 pixels a frame, the third frame passes one pixel.
        m.view = *first;
        m.drawn_in = frame_;
    }
    return &m;
}

bool CameraPictures::live(std::string_view texture) const {
    return std::any_of(views_.begin(), views_.end(), [&](const TextureView& v) { return v.texture == texture; });
}

namespace {

void add_target_image(ImDrawList& list, const RenderTarget& target, const ScreenRect& rect) {
    add_picture(list, target_picture(target), {rect.x, rect.y}, {rect.right(), rect.bottom()});
}

}  // namespace

void CameraPictures::place(ImDrawList& list, std::string_view texture, const ScreenRect& rect) {
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // ImGui's units are turned into framebuffer pixels: a width of 100 at scale 2 needs a target
    // 200 wide.
    const auto width = static_cast<int>(std::lround(rect.width * scale.x));
    const auto height = static_cast<int>(std::lround(rect.height * scale.y));
    if (MapPicture* m = map_picture(std::string(texture), width, height)) {
        add_target_image(list, m->target, rect);
        for (const TextureView& tv : views_)
            if (tv.texture == texture) {
                // Counted per view, not per picture. A kept view counts in both numbers, so kept_
                // is a part of drawn_.
                ++drawn_;
                if (!m->due) ++kept_;
            }
        return;
    }
    if (const RenderTarget* t = target(texture); t && t->complete) add_target_image(list, *t, rect);
}

// Asking is what gets the picture drawn: the name goes into wanted_ once, and draw_targets skips
// shared targets nobody asked for. Null means no view of this frame draws to the texture.
const RenderTarget* CameraPictures::target(std::string_view texture) {
    if (!live(texture)) return nullptr;
    const std::string name(texture);
    if (std::find(wanted_.begin(), wanted_.end(), name) == wanted_.end()) wanted_.push_back(name);
    return &textures_.target(name, target_pixels_);
}

void CameraPictures::draw_targets() {
    for (auto& [name, m] : maps_) {
        // A map not placed this frame keeps its target but costs no drawing.
        if (m.shown_in != frame_ || !m.due) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, m.target.framebuffer);
        for (const TextureView& tv : views_)
            if (tv.texture == name)
                scene_.draw(*world_, tv.view, DrawArea{0, 0, m.target.width, m.target.height, 1.0f}, background_,
                            ScenePass::Lamps::off);
    }
    for (const TextureView& tv : views_) {
        if (std::find(wanted_.begin(), wanted_.end(), tv.texture) == wanted_.end()) continue;
        RenderTarget& target = textures_.target(tv.texture, target_pixels_);
        if (!target.complete) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        // A map is lit by the sun alone: the lamps' pools are too small to see on it.
        scene_.draw(*world_, tv.view, target.width, target.height, background_, ScenePass::Lamps::off);
        ++drawn_;
    }
    // Binds the default framebuffer again, so that later drawing does not land in the last
    // picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace cb::render
