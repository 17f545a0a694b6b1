// Textures as files: PNG pictures of the assets (`<textures_dir>/<name>.png`), decoded through
// libpng (runtime/net/picture_decode: 8 bits a channel) on the desktop and through stb_image in
// the browser build, and given to the renderer's texture cache under their name, which materials
// use (Material::main_texture). A name without a file, a file that is no picture (or larger than
// kLargestTextureSide a side), or a name that is no plain file name is one warning, and the
// texture's pattern drawn in code stands in.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/core.h"
#include "platform/log.h"
#include "platform/texture.h"
#include "runtime/render/textures.h"

namespace cb::content {

inline constexpr int kLargestTextureSide = 4096;

// The picture in a PNG file's bytes (RGBA, row 0 at the top), or nothing with the reason
// (texture_decode.cpp on the desktop, texture_decode_web.cpp in the browser).
[[nodiscard]] std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string& error);

class TextureLoader {
public:
    TextureLoader(std::string textures_dir, render::TextureCache& cache, Log* log);

    // Every texture the world's mesh renderers name, active objects or not.
    void load_named(const World& world);
    // One name; true when the cache holds its picture.
    bool load(const std::string& name);

private:
    std::string dir_;
    render::TextureCache& cache_;
    Log* log_;
    std::set<std::string, std::less<>> tried_, loaded_;
};

}  // namespace cb::content
