// Textures on the GPU: the patterns named by materials, pictures made at run time (downloads),
// and the render targets that cameras with a target texture draw into (the minimap).
//
// A material's named texture is the picture given for that name (the assets' texture files,
// runtime/content/texture_file.h), else a pattern drawn in code and chosen by words in its name ("junction"/"crossing":
// zebra crossings and stop lines round a 16 m square; "road"/"asphalt"/"street": 10 m across and 6 m along, with edge
// lines and a dashed centre line; "stripes"/"advert"/"poster", "grass", "water", "arrow"/"route"/"flow",
// "brick"/"wall"/"building"; anything else a checker), so that texture offsets visibly scroll.
// Colours multiply the pattern.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/texture.h"

namespace cb::render {

// The pattern a texture name stands for, 128x128 RGBA.
[[nodiscard]] Texture make_pattern(std::string_view name);

struct RenderTarget {
    unsigned framebuffer = 0;
    unsigned color = 0;  // the texture the interface shows; row 0 is the bottom of the picture
    unsigned depth = 0;
    int width = 0;
    int height = 0;
    bool complete = false;  // the driver accepted it; an incomplete one is never drawn into
};

// How a target's colour is laid out in memory.
enum class TargetColour {
    // What the interface shows (camera pictures): Mesa's software renderer (22.3) takes a textured
    // rectangle of a blue-first picture onto its fast path even when it is blended and tinted, and
    // draws it wrong there (nothing shows), so these keep the red-first layout.
    interface,
    // Drawn alone, window-aligned and unblended (the 3D view's stretch): blue-first on the desktop,
    // the one layout that fast path samples, 8-bit fixed point, far cheaper a pixel.
    stretch,
};

// A target of `width` x `height` pixels with depth (its colour filtered linearly and clamped at
// the edges), to be freed by free_target.
[[nodiscard]] RenderTarget make_target(int width, int height, TargetColour colour = TargetColour::interface);
void free_target(RenderTarget& t);

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a name: its picture when one was given (add_picture), else its pattern
    // (made on first use).
    [[nodiscard]] unsigned named(const std::string& name);
    // Gives a texture name its picture (a texture file of the assets), drawn from now on instead
    // of the pattern. A picture without its pixels is ignored (false).
    bool add_picture(const std::string& name, Texture picture);
    // Whether a name has its picture (else its pattern is drawn).
    [[nodiscard]] bool has_picture(std::string_view name) const { return pictures_.contains(name); }
    // A picture made at run time, uploaded on first use and kept while the picture lives.
    // 0 for a picture without pixels.
    [[nodiscard]] unsigned image(const TexturePtr& picture);
    // The render target of a texture name, made on first use (`size` pixels square).
    [[nodiscard]] RenderTarget& target(const std::string& name, int size = 512);
    // A render target drawn this run, or null.
    [[nodiscard]] const RenderTarget* find_target(std::string_view name) const;
    // Frees the uploads of pictures that no longer exist.
    void collect();

private:
    struct Upload {
        std::weak_ptr<const Texture> picture;
        unsigned id = 0;
    };
    std::map<std::string, unsigned, std::less<>> named_;
    std::map<std::string, Texture, std::less<>> pictures_;
    std::map<const Texture*, Upload> images_;
    std::map<std::string, RenderTarget, std::less<>> targets_;
};

}  // namespace cb::render
