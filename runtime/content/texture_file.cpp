/*
 * Turns the texture names in a world's materials into decoded pictures in the renderer's cache,
 * read from PNG files in one folder. load_named walks the world's components and hands each
 * non-empty name to load, which checks the name, reads and decodes the file and passes the picture
 * on. Two sets of names carry the outcome between calls, so a repeated name costs a lookup and
 * brings no second warning.
 */
#include "runtime/content/texture_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render.h"

namespace cb::content {

namespace {

// The name is pasted into a path, so one such as "../sky" must fail here. The cast matters because
// std::isalnum is undefined for a negative char.
bool plain_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

}  // namespace

TextureLoader::TextureLoader(std::string textures_dir, render::TextureCache& cache, Log* log)
    : dir_(std::move(textures_dir)), cache_(cache), log_(log) {}

void TextureLoader::load_named(const World& world) {
    for (const Object* o : world.objects())
        for (const auto& c : o->components())
            if (const auto* r = component_cast<MeshRenderer>(c.get()); r && !r->material.main_texture.empty())
                (void)load(r->material.main_texture);
}

bool TextureLoader::load(const std::string& name) {
    if (loaded_.contains(name)) return true;
    if (tried_.contains(name)) return false;
    // Entered before the checks, so a name that fails is not retried, even if its file appears
    // later.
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
