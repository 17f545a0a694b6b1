// The browser build's texture decoder: stb_image (the page has no libpng). The page's textures
// are the install's own, packaged with it.
#include <stb_image.h>

#include <climits>
#include <memory>

#include "runtime/content/texture_file.h"

namespace cb::content {

namespace {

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

}  // namespace cb::content
