// How the interface hands Dear ImGui a GL texture or a render target to show.
#pragma once

#include <imgui.h>

#include <cstdint>

#include "runtime/render/textures.h"

namespace cb::render {

// A picture to put in a rectangle: a GL texture and the corners of the part of it to show.
struct Picture {
    unsigned id = 0;
    ImVec2 uv0{0, 0};
    ImVec2 uv1{1, 1};
};

// Dear ImGui carries a GL texture name in its pointer-sized texture id.
inline ImTextureID texture_id(unsigned id) {
    return reinterpret_cast<ImTextureID>(  // NOLINT(performance-no-int-to-ptr): Dear ImGui's own convention
        static_cast<std::uintptr_t>(id));
}

// A render target's whole picture: targets keep their bottom row first.
inline Picture target_picture(const RenderTarget& t) { return {t.color, {0, 1}, {1, 0}}; }

// Shows `picture` from `min` to `max`, tinted by `color`.
inline void add_picture(ImDrawList& list, const Picture& picture, ImVec2 min, ImVec2 max,
                        ImU32 color = IM_COL32_WHITE) {
    list.AddImage(texture_id(picture.id), min, max, picture.uv0, picture.uv1, color);
}

}  // namespace cb::render
