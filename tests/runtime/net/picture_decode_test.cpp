/*
 * Checks that the picture decoder turns 8-bit PNGs and JPEGs into RGBA and refuses everything else
 * with a reason. The tests build their input in memory, from generated pixels run through the PNG
 * and JPEG encoders or from handwritten bytes, and pass it through `decode`, which uses the
 * default limits unless a test supplies its own. Results are compared with `expected_rgba` where
 * the coding is lossless, and by size or average error for JPEG. Refusals must carry an error
 * text, and tests match part of it to tell one cause from another.
 */
#include "runtime/net/picture_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/picture_files.h"

namespace cb::runtime {
namespace {
using test::encode_jpeg;
using test::encode_png;
using test::pattern;
using namespace std::string_literals;

DecodedPicture decode(const std::string& bytes, const PictureLimits& limits = {}) {
    return decode_picture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), limits);
}

// Each pixel's RGBA from a pattern of `channels` channels (grey spreads to red, green and blue).
std::vector<std::uint8_t> expected_rgba(const std::vector<std::uint8_t>& p, int channels) {
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < p.size(); i += static_cast<std::size_t>(channels)) {
        // With one or two channels the first sample serves for red, green and blue: grey 10 with
        // alpha 200 becomes 10, 10, 10, 200, while rgb 1, 2, 3 becomes 1, 2, 3, 255.
        const bool colour = channels >= 3;
        for (int c = 0; c < 3; ++c) rgba.push_back(p[i + (colour ? static_cast<std::size_t>(c) : 0)]);
        const bool alpha = channels == 2 || channels == 4;
        rgba.push_back(alpha ? p[i + static_cast<std::size_t>(channels - 1)] : 255);
    }
    return rgba;
}

TEST(PictureDecode, EightBitPngsOfEveryLayoutDecodeToTheirRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        int channels;
    };
    for (const Case& c : {Case{"grey", PNG_FORMAT_GRAY, 1}, Case{"grey and alpha", PNG_FORMAT_GA, 2},
                          Case{"rgb", PNG_FORMAT_RGB, 3}, Case{"rgba", PNG_FORMAT_RGBA, 4}}) {
        SCOPED_TRACE(c.name);
        // Width and height differ, so a decoder that swapped them would fail.
        const std::vector<std::uint8_t> pixels = pattern(7, 5, c.channels);
        const DecodedPicture d = decode(encode_png(7, 5, c.format, pixels.data()));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, 7);
        EXPECT_EQ(d.height, 5);
        EXPECT_EQ(d.rgba, expected_rgba(pixels, c.channels));
    }
}

TEST(PictureDecode, AnythingButAnEightBitPngOrJpegIsRefusedWithItsReason) {
    const std::vector<std::uint8_t> wide = pattern(4, 4, 2);  // 16-bit grey: 2 bytes a pixel
    const std::string pgm16 = "P5\n4 4\n65535\n" + std::string(wide.begin(), wide.end());
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The `s` suffix keeps the zero bytes inside the GIF, BMP and PSD headers; built from a plain
    // literal, the strings would end at the first one.
    const std::vector<Case> cases{
        {"16-bit PNG", encode_png(4, 4, PNG_FORMAT_LINEAR_Y, wide.data()), "16 bits"},
        {"16-bit PGM", pgm16, "neither a PNG nor a JPEG"},
        {"GIF", "GIF89a\x04\x00\x04\x00\x80\x00\x00"s, "neither a PNG nor a JPEG"},
        {"BMP", "BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"s, "neither a PNG nor a JPEG"},
        {"PSD", "8BPS\x00\x01"s, "neither a PNG nor a JPEG"},
        {"text", "hello, this is not a picture"s, "neither a PNG nor a JPEG"},
        {"empty", ""s, "empty"},
        {"a PNG signature alone", "\x89PNG\r\n\x1a\n"s, "not a readable PNG"},
        {"a JPEG start alone", "\xff\xd8\xff"s, "not a readable JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture d = decode(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.rgba.empty());
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
    }
}

TEST(PictureDecode, AJpegDecodesAndIsScaledDownWhileDecodingToFitTheLimit) {
    const std::vector<std::uint8_t> rgb = pattern(200, 160, 3);
    struct Case {
        long max_pixels;
        int width;  // expected; 0: refused
        int height;
    };
    // The source has 32000 pixels, so a limit of 32000 keeps full size and 31999 forces half size,
    // 100x80. A limit of 2000 is met exactly by a quarter (50x40) and 500 by an eighth (25x20); at
    // 499 even an eighth is too big and the picture is refused.
    for (const Case& c : {Case{1L << 20, 200, 160}, Case{200L * 160, 200, 160}, Case{200L * 160 - 1, 100, 80},
                          Case{2000, 50, 40}, Case{500, 25, 20}, Case{499, 0, 0}}) {
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(std::to_string(c.max_pixels) + (progressive ? " progressive" : " baseline"));
            PictureLimits limits;
            limits.max_pixels = c.max_pixels;
            const DecodedPicture d = decode(encode_jpeg(200, 160, rgb, progressive), limits);
            EXPECT_EQ(d.ok, c.width != 0) << d.error;
            EXPECT_EQ(d.width, c.width);
            EXPECT_EQ(d.height, c.height);
            // For a refused picture this works out as zero, so it also checks that no pixels are
            // returned.
            EXPECT_EQ(d.rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
            if (!d.ok) {
                // The message gives the size of the source, not of a scaled-down attempt.
                EXPECT_NE(d.error.find("too large (200x160)"), std::string::npos) << d.error;
            }
        }
    }
    // Full size, a lossy copy of a smooth picture: every pixel near its colour, and opaque.
    std::vector<std::uint8_t> smooth;
    // Red rises from 0 to 255 across the width, green does so down the height, and blue falls as
    // red rises: the top right pixel is 255, 0, 0. Gentle slopes like these lose little in JPEG
    // coding.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            for (int v : {x * 255 / 199, y * 255 / 159, 255 - x * 255 / 199})
                smooth.push_back(static_cast<std::uint8_t>(v));
    const DecodedPicture d = decode(encode_jpeg(200, 160, smooth, false, 95));
    ASSERT_TRUE(d.ok);
    long off = 0;
    for (std::size_t i = 0; i < smooth.size() / 3; ++i) {
        for (std::size_t c = 0; c < 3; ++c) off += std::abs(int{d.rgba[i * 4 + c]} - int{smooth[i * 3 + c]});
        EXPECT_EQ(d.rgba[i * 4 + 3], 255);
    }
    // The bound is on the mean over all 96000 colour samples, so a single sample may be off by
    // more than 3.
    EXPECT_LT(static_cast<double>(off) / static_cast<double>(smooth.size()), 3.0);
}

TEST(PictureDecode, APictureThatWouldCostTooMuchIsRefusedBeforeItIsDecoded) {
    // A few kilobytes that claim 4 million pixels: 16 MB once decoded.
    const std::vector<std::uint8_t> flat(std::size_t{2048} * 2048, 90);
    const std::string big_png = encode_png(2048, 2048, PNG_FORMAT_GRAY, flat.data());
    // Guards the premise of the test: the file has to be small while the size it claims is large.
    ASSERT_LT(big_png.size(), 64u * 1024);
    const DecodedPicture png = decode(big_png);
    EXPECT_FALSE(png.ok);
    EXPECT_NE(png.error.find("too large (2048x2048)"), std::string::npos) << png.error;

    PictureLimits small_source;
    // 120x100 is 12000 pixels, over this limit of 10000. Half size would be only 3000, but this
    // limit counts the source's pixels, so scaling down does not get the picture through.
    small_source.max_source_pixels = 100L * 100;
    const DecodedPicture jpeg = decode(encode_jpeg(120, 100, pattern(120, 100, 3)), small_source);
    EXPECT_FALSE(jpeg.ok);
    EXPECT_NE(jpeg.error.find("too large (120x100)"), std::string::npos) << jpeg.error;

    // A progressive JPEG keeps every coefficient of the whole picture while it decodes: bounded.
    PictureLimits small_decoder;
    // Even with both colour planes halved each way, 512x512 needs 393216 coefficients, which
    // cannot fit in 262144 bytes. The failure comes up as an unreadable JPEG, not as a picture
    // that is too large.
    small_decoder.max_decoder_bytes = std::size_t{256} * 1024;
    const DecodedPicture progressive = decode(encode_jpeg(512, 512, pattern(512, 512, 3), true), small_decoder);
    EXPECT_FALSE(progressive.ok);
    EXPECT_NE(progressive.error.find("not a readable JPEG"), std::string::npos) << progressive.error;
}

TEST(PictureDecode, DamagedFilesFailOrDecodeWithinTheirSizeAndNeverCrash) {
    // Both sides are one more than a multiple of 16, so the JPEGs end in partly filled blocks at
    // the right and bottom edges.
    const std::vector<std::uint8_t> rgba = pattern(33, 17, 4);
    const std::vector<std::uint8_t> rgb = pattern(33, 17, 3);
    for (const std::string& whole :
         {encode_png(33, 17, PNG_FORMAT_RGBA, rgba.data()), encode_jpeg(33, 17, rgb), encode_jpeg(33, 17, rgb, true)}) {
        std::vector<std::string> damaged;
        // The step grows with the file to keep the number of cuts near 40: a file of 1000 bytes is
        // cut at 1, 27, 53 and so on, 39 times.
        for (std::size_t cut = 1; cut < whole.size(); cut += 1 + whole.size() / 40)
            damaged.push_back(whole.substr(0, cut));
        for (std::size_t at = 2; at < whole.size(); at += 1 + whole.size() / 60) {
            std::string flipped = whole;
            // XOR with a value other than zero changes the byte whatever it was, so no copy is
            // left undamaged.
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5a);
            damaged.push_back(flipped);
        }
        for (const std::string& bytes : damaged) {
            const DecodedPicture d = decode(bytes);
            // Either outcome is accepted, since a damaged file may still decode; what must hold is
            // that the pixels match the stated size, or that an error comes with no pixels.
            if (d.ok) {
                EXPECT_EQ(d.rgba.size(), static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4);
                EXPECT_LE(static_cast<long>(d.width) * d.height, PictureLimits{}.max_pixels);
            } else {
                EXPECT_FALSE(d.error.empty());
                EXPECT_TRUE(d.rgba.empty());
            }
        }
    }
}

}  // namespace
}  // namespace cb::runtime
