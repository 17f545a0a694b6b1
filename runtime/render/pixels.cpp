// The pictures read back from the screen, and their PNG files.
#include <stb_image_write.h>

#include <cstring>

#include "runtime/render/gl.h"
#include "runtime/render/window.h"

namespace cb::render {

Color Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    // Four bytes to a pixel, top row first: in a picture 10 wide, (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92. The bounds test above keeps the index inside the buffer.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool save_png(const Pixels& pixels, const std::filesystem::path& file, std::string& error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = "there is no picture to write";
        return false;
    }
    // The last argument is the length of a row in bytes, so `rgba` must hold its rows with no gap
    // between them. A zero result means failure; `error` is set only then.
    if (!stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

Pixels read_framebuffer(Vec2 size) {
    Pixels p;
    p.width = static_cast<int>(size.x);
    p.height = static_cast<int>(size.y);
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(p.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer is undefined after a swap, so the read has to come between the drawing and
    // the swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    p.rgba.resize(bottom_up.size());
    // The GL hands over the bottom row first and `Pixels` keeps the top row first: with a height
    // of 3, row 0 is copied from row 2.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * row,
                    bottom_up.data() + static_cast<std::size_t>(p.height - 1 - y) * row, row);
    // The window is opaque whatever the drawing left in its alpha channel.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

}  // namespace cb::render
