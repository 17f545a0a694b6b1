// Pictures encoded in memory for tests, through the same libraries that decode them (libpng's
// simplified writer, libjpeg's compressor). Tests that include this link PkgConfig::PNG and
// PkgConfig::JPEG.
#pragma once

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace cb::test {

// A pattern in which neighbouring pixels differ, `channels` bytes a pixel.
inline std::vector<std::uint8_t> pattern(int width, int height, int channels) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + i / 7) & 0xff);
    return p;
}

// `format` is one of libpng's PNG_FORMAT_* values (PNG_FORMAT_LINEAR_Y writes 16-bit grey);
// `pixels` hold the channels of that format, 2 bytes a channel when it is linear.
inline std::string encode_png(int width, int height, png_uint_32 format, const void* pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr) == 0)
        throw std::runtime_error(std::string("cannot size the test PNG: ") + image.message);
    std::string out(size, '\0');
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr) == 0)
        throw std::runtime_error(std::string("cannot encode the test PNG: ") + image.message);
    out.resize(size);
    return out;
}

// An 8-bit JPEG of `rgb` (3 bytes a pixel).
inline std::string encode_jpeg(int width, int height, const std::vector<std::uint8_t>& rgb, bool progressive = false,
                               int quality = 90) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * 3 *
                                                          static_cast<std::size_t>(width));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace cb::test
