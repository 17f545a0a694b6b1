/*
 * Turns PNG or JPEG bytes into tightly packed 8-bit RGBA within the caller's limits.
 * decode_picture picks the decoder by the leading bytes, and each decoder reads the header, checks
 * the claimed size and depth, and only then allocates the output. A refusal leaves `ok` false,
 * `error` set and no pixels. The two libraries fail differently: libpng's simplified calls return
 * 0, while libjpeg jumps back into decode_jpeg, so cleanup there must work from any point after
 * the setjmp.
 */
#include "runtime/net/picture_decode.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace cb::runtime {
namespace {

bool is_png(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= sizeof kSignature && std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}

bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

std::string size_text(long width, long height) { return std::to_string(width) + "x" + std::to_string(height); }

// Works in two steps: the begin call parses the header only, the finish call decodes. After a
// successful begin, an early return has to free the image, because only the finish call would
// otherwise release it.
void decode_png(std::span<const std::uint8_t> bytes, const PictureLimits& limits, DecodedPicture& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        out.error = std::string("not a readable PNG (") + image.message + ")";
        return;
    }
    // Widened before multiplying: 65536x65536 as a 32-bit product would wrap to 0 and pass the
    // limits.
    const long pixels = static_cast<long>(image.width) * static_cast<long>(image.height);
    // libpng marks 16-bit files as linear, so this flag stands for the depth.
    if ((image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
        out.error = "a PNG of 16 bits a channel (only 8 are read)";
    } else if (pixels > limits.max_source_pixels || pixels > limits.max_pixels) {
        out.error = "the picture is too large (" + size_text(image.width, image.height) + ")";
    } else if (image.width == 0 || image.height == 0) {
        out.error = "a PNG without pixels";
    }
    if (!out.error.empty()) {
        png_image_free(&image);
        return;
    }
    // Set between the two steps, this makes libpng convert palettes, greys and pictures without
    // alpha to RGBA. PNG_IMAGE_SIZE depends on it, so it must come before the resize: 100x50 gives
    // 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        out.error = std::string("not a readable PNG (") + image.message + ")";
        out.rgba.clear();
        png_image_free(&image);
        return;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.ok = true;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// decode_jpeg's setjmp. Only C frames and jpeg_fail lie in between, and everything decode_jpeg
// touches after a jump lives outside its own frame (the decoder record, `out`).
struct JpegError {
    // Must stay the first member: libjpeg knows only a pointer to it, and jpeg_fail casts that
    // pointer back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegError error;
};

// The message is formatted into the record before the jump, since decode_jpeg destroys the decoder
// as soon as it lands.
[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Corrupt-data warnings would go to standard error; the picture decodes as far as it can.
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_no_output(j_common_ptr) {}

void decode_jpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits, JpegDecoder& decoder,
                 DecodedPicture& out) {
    jpeg_decompress_struct& cinfo = decoder.cinfo;
    JpegError& error = decoder.error;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&error, 0, sizeof error);
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    error.manager.output_message = jpeg_no_output;
    // Returns 0 when first called and 1 when jpeg_fail jumps here. It must precede
    // jpeg_create_decompress, the first call that can fail; the zeroed record lets the destroy
    // call work even if creation did not finish.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        out.rgba.clear();
        out.error = std::string("not a readable JPEG (") + error.message + ")";
        return;
    }
    jpeg_create_decompress(&cinfo);
    // Without a backing store, a decoder that wants more than this fails instead of growing.
    cinfo.mem->max_memory_to_use = static_cast<long>(limits.max_decoder_bytes);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // TRUE makes a stream that holds tables but no picture an error, which arrives through the
    // jump above.
    jpeg_read_header(&cinfo, TRUE);

    const long source_pixels = static_cast<long>(cinfo.image_width) * static_cast<long>(cinfo.image_height);
    if (cinfo.data_precision != 8) {
        out.error = "a JPEG of " + std::to_string(cinfo.data_precision) + " bits a channel (only 8 are read)";
    } else if (source_pixels > limits.max_source_pixels) {
        out.error = "the picture is too large (" + size_text(cinfo.image_width, cinfo.image_height) + ")";
    }
    if (!out.error.empty()) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    // The smallest reduction that fits; libjpeg scales while it decodes.
    cinfo.out_color_space = JCS_EXT_RGBA;
    cinfo.scale_num = 1;
    // Tries 1, 1/2, 1/4 and 1/8. With the default limit of 1048576 pixels, 4000x3000 is 12000000,
    // then 2000x1500 is 3000000, then 1000x750 is 750000 and fits. When none fits, the loop leaves
    // 16 in scale_denom, which the check below it looks for.
    for (cinfo.scale_denom = 1; cinfo.scale_denom <= 8; cinfo.scale_denom *= 2) {
        jpeg_calc_output_dimensions(&cinfo);
        if (static_cast<long>(cinfo.output_width) * static_cast<long>(cinfo.output_height) <= limits.max_pixels) break;
    }
    if (cinfo.scale_denom > 8) {
        out.error = "the picture is too large (" + size_text(cinfo.image_width, cinfo.image_height) + ")";
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
    // The size comes from the scaled output, not from the header's width and height, and
    // jpeg_start_decompress has settled it by now.
    out.rgba.resize(stride * cinfo.output_height);
    // libjpeg advances output_scanline itself, so the row pointer is worked out anew from it each
    // time round.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    out.ok = out.width > 0 && out.height > 0;
    if (!out.ok) out.error = "a JPEG without pixels";
}

}  // namespace

// The content alone decides the format; no file name or content type is asked for. Bytes that
// match a signature but fail to decode are not tried as the other format.
DecodedPicture decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
    DecodedPicture out;
    if (bytes.empty()) {
        out.error = "an empty answer";
    } else if (is_png(bytes)) {
        decode_png(bytes, limits, out);
    } else if (is_jpeg(bytes)) {
        JpegDecoder decoder;
        decode_jpeg(bytes, limits, decoder, out);
    } else {
        out.error = "neither a PNG nor a JPEG";
    }
    return out;
}

}  // namespace cb::runtime
