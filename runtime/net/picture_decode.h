// Decoding pictures that come from the network: PNG through libpng, JPEG through libjpeg-turbo,
// both maintained and fuzzed upstream for hostile input. Nothing else is read.
//
// Only 8 bits a channel (or fewer, as in palettes and 1-, 2- and 4-bit greys, which widen to 8);
// a 16-bit PNG or a 12-bit JPEG is refused. A picture never costs more than `max_pixels` pixels
// of RGBA: a JPEG larger than that is scaled down by 2, 4 or 8 while it is decoded (a fraction
// of the cost of decoding it whole), a PNG larger than that is refused, and so is anything whose
// header claims more than `max_source_pixels`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cb::runtime {

struct PictureLimits {
    long max_pixels = 1L << 20;              // decoded: 4 MB of RGBA, about twice the promotion button
    long max_source_pixels = 8192L * 8192L;  // as the file claims, before any decoding
    // What the JPEG decoder may hold besides the output (progressive files keep every
    // coefficient of the whole picture).
    std::size_t max_decoder_bytes = 48u << 20;
};

struct DecodedPicture {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
    std::string error;               // why not, when not ok
};

[[nodiscard]] DecodedPicture decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});

}  // namespace cb::runtime
