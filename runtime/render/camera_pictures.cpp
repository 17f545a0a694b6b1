#include "runtime/render/camera_pictures.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "runtime/render/gl.h"
#include "runtime/render/scene_pass.h"
#include "runtime/render/textures.h"

namespace cb::render {

CameraPictures::CameraPictures(ScenePass& scene, TextureCache& textures, int target_pixels, Color background)
    : scene_(scene), textures_(textures), target_pixels_(target_pixels), background_(background) {}

void CameraPictures::begin(const World& world, std::vector<TextureView> views) {
    world_ = &world;
    views_ = std::move(views);
    wanted_.clear();
    placed_.clear();
    drawn_ = 0;
}

bool CameraPictures::live(std::string_view texture) const {
    return std::any_of(views_.begin(), views_.end(), [&](const TextureView& v) { return v.texture == texture; });
}

void CameraPictures::place(ImDrawList& list, std::string_view texture, const ScreenRect& rect) {
    placed_.push_back({this, std::string(texture), rect});
    list.AddCallback(
        [](const ImDrawList*, const ImDrawCmd* cmd) {
            const auto& placed = *static_cast<const Placed*>(cmd->UserCallbackData);
            placed.owner->draw_in_place(placed);
        },
        &placed_.back());
    list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

const RenderTarget* CameraPictures::target(std::string_view texture) {
    if (!live(texture)) return nullptr;
    const std::string name(texture);
    if (std::find(wanted_.begin(), wanted_.end(), name) == wanted_.end()) wanted_.push_back(name);
    return &textures_.target(name, target_pixels_);
}

void CameraPictures::draw_targets() {
    for (const TextureView& tv : views_) {
        if (std::find(wanted_.begin(), wanted_.end(), tv.texture) == wanted_.end()) continue;
        RenderTarget& target = textures_.target(tv.texture, target_pixels_);
        if (!target.complete) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        // A map is lit by the sun alone: the lamps' pools are too small to see on it.
        scene_.draw(*world_, tv.view, target.width, target.height, background_, ScenePass::Lamps::off);
        ++drawn_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CameraPictures::draw_in_place(const Placed& placed) {
    // The window's framebuffer counts its rows from the bottom, in its own pixels.
    const ImDrawData& data = *ImGui::GetDrawData();
    const ImVec2 scale = data.FramebufferScale;
    const float framebuffer_height = data.DisplaySize.y * scale.y;
    const auto left = static_cast<int>(std::lround(placed.rect.x * scale.x));
    const auto right = static_cast<int>(std::lround(placed.rect.right() * scale.x));
    const auto top = static_cast<int>(std::lround(placed.rect.y * scale.y));
    const auto bottom = static_cast<int>(std::lround(placed.rect.bottom() * scale.y));
    const DrawArea area{left, static_cast<int>(std::lround(framebuffer_height)) - bottom, right - left, bottom - top,
                        1.0f};  // the square of a render target, stretched to the rectangle
    if (area.width <= 0 || area.height <= 0) return;
    for (const TextureView& tv : views_) {
        if (tv.texture != placed.texture) continue;
        scene_.draw(*world_, tv.view, area, background_, ScenePass::Lamps::off);
        ++drawn_;
    }
}

}  // namespace cb::render
