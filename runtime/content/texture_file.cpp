#include "runtime/content/texture_file.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/render.h"

namespace cb::content {

namespace {

bool plain_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

struct Free {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > INT_MAX) {
        error = "the file is too large";
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Its size first, so that a huge picture is refused before its pixels are decoded.
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
        error = std::string("not a picture (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kLargestTextureSide || height > kLargestTextureSide) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (at most " +
                std::to_string(kLargestTextureSide) + " a side)";
        return std::nullopt;
    }
    const std::unique_ptr<stbi_uc, Free> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
    if (!pixels) {
        error = std::string("a picture that cannot be decoded (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Texture t;
    t.width = width;
    t.height = height;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    t.rgba.assign(pixels.get(), pixels.get() + size);
    return t;
}

TextureLoader::TextureLoader(std::string textures_dir, render::TextureCache& cache, Log* log)
    : dir_(std::move(textures_dir)), cache_(cache), log_(log) {}

void TextureLoader::load_named(const World& world) {
    for (const Object* o : world.objects())
        for (const auto& c : o->components())
            if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get()); r && !r->material.main_texture.empty())
                (void)load(r->material.main_texture);
}

bool TextureLoader::load(const std::string& name) {
    if (loaded_.contains(name)) return true;
    if (tried_.contains(name)) return false;
    tried_.insert(name);
    auto warn = [&](const std::string& why) {
        if (log_) log_->warning("texture \"" + name + "\": " + why + "; its pattern drawn in code stands in");
    };
    if (!plain_name(name)) {
        warn("not a plain file name");
        return false;
    }
    if (dir_.empty()) {
        warn("no textures folder");
        return false;
    }
    const std::string path = dir_ + "/" + name + ".png";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        warn("no file " + path);
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    std::optional<Texture> picture = decode_png(bytes, error);
    if (!picture) {
        warn(path + ": " + error);
        return false;
    }
    picture->name = name;
    if (!cache_.add_picture(name, std::move(*picture))) {
        warn(path + ": a picture without pixels");
        return false;
    }
    loaded_.insert(name);
    return true;
}

}  // namespace cb::content
