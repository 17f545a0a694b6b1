// The desktop's texture decoder: libpng through picture_decode, the decoder the network's
// pictures use (maintained and fuzzed for hostile input), with a texture's own size limit.
#include "runtime/content/texture_file.h"
#include "runtime/net/picture_decode.h"

namespace cb::content {

std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string& error) {
    constexpr long kLargest = static_cast<long>(kLargestTextureSide) * kLargestTextureSide;
    runtime::DecodedPicture picture =
        runtime::decode_picture(bytes, {.max_pixels = kLargest, .max_source_pixels = kLargest});
    if (!picture.ok) {
        error = picture.error;
        return std::nullopt;
    }
    if (picture.width > kLargestTextureSide || picture.height > kLargestTextureSide) {
        error = "a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                " pixels (at most " + std::to_string(kLargestTextureSide) + " a side)";
        return std::nullopt;
    }
    Texture t;
    t.width = picture.width;
    t.height = picture.height;
    t.rgba = std::move(picture.rgba);
    return t;
}

}  // namespace cb::content
