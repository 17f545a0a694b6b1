// Pictures from the network: any bytes decode within the limits or are refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/net/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::runtime::PictureLimits limits;
    // Small limits keep each input fast; the scaling and refusals are the same at any size.
    limits.max_pixels = 256 * 256;
    limits.max_source_pixels = 2048 * 2048;
    limits.max_decoder_bytes = 8u << 20;
    const cb::runtime::DecodedPicture d = cb::runtime::decode_picture(std::span(data, size), limits);
    if (d.ok) {
        if (d.width <= 0 || d.height <= 0 || static_cast<long>(d.width) * d.height > limits.max_pixels) std::abort();
        if (d.rgba.size() != static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4) std::abort();
        // Every byte was written by the decoder: reading them is checked by the sanitizers.
        unsigned sum = 0;
        for (const std::uint8_t b : d.rgba) sum += b;
        if (sum == 0xffffffffu) std::abort();
    } else if (d.error.empty() || !d.rgba.empty()) {
        std::abort();
    }
    return 0;
}
