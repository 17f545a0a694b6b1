// Paints the game's textures as PNG files:
//   make_textures DIR           writes DIR/<name>.png for every texture
//   make_textures --check DIR   fails unless DIR holds exactly those files
// Each repeats seamlessly; the scenes tile them by their materials' texture scale (a facade
// tile is one window bay of one floor, a shop front one shop of the ground floor).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The implementation is in Debian's libstb.
#include <stb_image_write.h>

#include "output.h"

namespace {

using citybus::assets::MadeFile;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb shade(Rgb a, float f) { return {a.r * f, a.g * f, a.b * f}; }

// A repeatable grain in 0..1 for pixel (x, y).
float grain(int x, int y, std::uint32_t seed = 0) {
    auto h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Grain smoothed over a few pixels, wrapping round the picture of `size`, for blotches.
float blotch(int x, int y, int size, int cell, std::uint32_t seed) {
    const float fx = static_cast<float>(x) / static_cast<float>(cell),
                fy = static_cast<float>(y) / static_cast<float>(cell);
    const int cells = size / cell;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int cx, int cy) { return grain(cx % cells, cy % cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

using Painter = std::function<Rgb(int x, int y)>;

struct Picture {
    const char* name;
    int size;
    Painter paint;
};

void append(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* b = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), b, b + size);
}

std::vector<std::uint8_t> png(const Picture& p) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.size) * static_cast<std::size_t>(p.size) * 3);
    for (int y = 0; y < p.size; ++y)
        for (int x = 0; x < p.size; ++x) {
            const Rgb c = p.paint(x, y);
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.size) + static_cast<std::size_t>(x)) * 3;
            rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            rgb[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            rgb[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        }
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(append, &out, p.size, p.size, 3, rgb.data(), p.size * 3);
    return out;
}

Rgb asphalt(int x, int y, int size) {
    const float n = grain(x, y), b = blotch(x, y, size, 16, 7);
    const float tar = 0.24f + 0.05f * n + 0.05f * b;
    return {tar, tar, tar * 1.04f};
}
constexpr Rgb kPaint{0.93f, 0.93f, 0.88f};

// 10 m of road across (25.6 pixels a metre), 6 m along (repeated): solid edge lines 0.3 m in from
// each side, the dashed centre line (3 m painted, 3 m clear) and the kerb's gutter at the edges.
Rgb road(int x, int y) {
    constexpr int s = 256;
    const bool edge = (x >= 8 && x < 12) || (x >= s - 12 && x < s - 8);
    const bool centre = std::abs(2 * x + 1 - s) < 5 && y < s / 2;
    if (edge || centre) return shade(kPaint, 0.92f + 0.08f * grain(x, y, 3));
    const Rgb tar = asphalt(x, y, s);
    return x < 3 || x >= s - 3 ? shade(tar, 0.7f) : tar;
}

// A junction 16 m square (16 pixels a metre): zebra crossings from 5 m to 7.5 m out on the four
// arms, 0.5 m stripes a metre apart across the 10 m road, and a stop line at each arm's edge
// across the lane that comes in (traffic keeps to the right).
Rgb junction(int x, int y) {
    constexpr int s = 256, c = s / 2, road_half = 80, zebra_in = 80, zebra_out = 120;
    auto crossing = [&](int out, int across) {
        return out >= zebra_in && out < zebra_out && std::abs(across - c) < road_half &&
               ((across - c + road_half) / 8) % 2 == 0;
    };
    auto stop = [&](int out, bool incoming) { return out >= zebra_out + 2 && out < zebra_out + 8 && incoming; };
    const int up = y - c, right = x - c;
    if (crossing(up, x) || crossing(-up, x) || crossing(right, y) || crossing(-right, y) || stop(up, x < c) ||
        stop(-up, x > c) || stop(right, y > c) || stop(-right, y < c))
        return shade(kPaint, 0.92f + 0.08f * grain(x, y, 3));
    return asphalt(x, y, s);
}

// Paving slabs half a metre square (32 pixels), each its own shade, with dark joints.
Rgb paving(int x, int y) {
    const int sx = x / 32, sy = y / 32;
    const bool joint = x % 32 < 2 || y % 32 < 2;
    const float slab = 0.9f + 0.1f * grain(sx, sy, 11);
    const Rgb stone = shade(Rgb{0.70f, 0.69f, 0.66f}, slab * (0.94f + 0.06f * grain(x, y)));
    return joint ? shade(stone, 0.7f) : stone;
}

Rgb grass(int x, int y) {
    const float n = grain(x, y), b = blotch(x, y, 128, 16, 5);
    return {0.24f + 0.08f * n + 0.06f * b, 0.52f + 0.12f * n + 0.08f * b, 0.19f + 0.05f * n};
}

// One window bay of one floor (3.5 m wide, 3 m high) of a facade: the wall, a sill, a frame and
// the glass with a light sky's reflection. `brick` courses the wall.
Painter facade(Rgb wall, Rgb frame, bool brick, float window_width) {
    return [=](int x, int y) {
        constexpr int s = 128;
        const float u = static_cast<float>(x) / s, v = static_cast<float>(y) / s;  // v from the top
        Rgb w = shade(wall, 0.93f + 0.07f * grain(x, y, 9));
        if (brick) {
            const int row = y / 6;
            if (y % 6 == 0 || (x + (row % 2) * 8) % 16 == 0) w = shade(wall, 1.18f);
        }
        const float half = window_width / 2;
        const bool in_frame = std::abs(u - 0.5f) < half + 0.03f && v > 0.22f && v < 0.8f;
        const bool in_glass = std::abs(u - 0.5f) < half && v > 0.25f && v < 0.77f;
        const bool sill = std::abs(u - 0.5f) < half + 0.06f && v >= 0.8f && v < 0.84f;
        if (in_glass) {
            const bool mullion = std::abs(u - 0.5f) < 0.012f || std::abs(v - 0.42f) < 0.01f;
            if (mullion) return frame;
            // Sky reflected high in the pane, the room dark below it.
            const float t = (v - 0.25f) / 0.52f;
            return mix(Rgb{0.62f, 0.74f, 0.86f}, Rgb{0.16f, 0.22f, 0.3f},
                       std::min(1.0f, t * 1.4f + 0.1f * grain(x, y)));
        }
        if (in_frame) return frame;
        if (sill) return shade(frame, 1.15f);
        return w;
    };
}

// One shop of the ground floor (6 m wide, 4 m high): a coloured sign band with an awning under it,
// a wide window and a door.
Painter shop_front(Rgb band, Rgb awning) {
    return [=](int x, int y) {
        constexpr int s = 128;
        const float u = static_cast<float>(x) / s, v = static_cast<float>(y) / s;
        const Rgb frame{0.2f, 0.21f, 0.23f};
        if (v < 0.16f) return shade(band, 0.95f + 0.05f * grain(x, y));
        if (v < 0.26f) return (x / 8) % 2 == 0 ? awning : Rgb{0.95f, 0.95f, 0.92f};  // striped awning
        if (u < 0.04f || u > 0.96f) return Rgb{0.55f, 0.52f, 0.48f};                 // pillars
        if (v > 0.94f) return Rgb{0.45f, 0.44f, 0.42f};                              // the step
        const bool door = u > 0.70f && u < 0.90f;
        if (door) return u < 0.715f || u > 0.885f || v < 0.3f ? frame : Rgb{0.3f, 0.36f, 0.42f};
        if (u > 0.64f) return frame;
        if (v > 0.8f) return shade(frame, 1.3f);  // the window's base
        const float t = (v - 0.26f) / 0.54f;
        // Lit shop window: warm light inside, shelves as bands.
        const bool shelf = static_cast<int>(t * 6) % 2 == 1 && std::fmod(t * 6, 1.0f) < 0.12f;
        return shelf ? Rgb{0.5f, 0.4f, 0.3f} : mix(Rgb{0.92f, 0.85f, 0.65f}, Rgb{0.65f, 0.55f, 0.42f}, t);
    };
}

// The billboard's advert: bright bands across the diagonal (it scrolls them), repeating.
Rgb stripes(int x, int y) {
    constexpr std::array<Rgb, 4> bands{
        {{0.95f, 0.35f, 0.25f}, {0.98f, 0.8f, 0.2f}, {0.25f, 0.7f, 0.9f}, {0.95f, 0.95f, 0.92f}}};
    const int band = ((x + y) / 16) % 4;
    const bool edge = (x + y) % 16 == 0;
    return edge ? Rgb{0.2f, 0.2f, 0.25f} : bands[static_cast<std::size_t>(band)];
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Picture> pictures{
        {"road", 256, road},
        {"junction", 256, junction},
        {"paving", 128, paving},
        {"grass", 128, grass},
        {"stripes", 128, stripes},
        {"facade_cream", 128, facade({0.90f, 0.84f, 0.70f}, {0.95f, 0.95f, 0.93f}, false, 0.5f)},
        {"facade_brick", 128, facade({0.66f, 0.32f, 0.24f}, {0.9f, 0.88f, 0.82f}, true, 0.44f)},
        {"facade_blue", 128, facade({0.45f, 0.60f, 0.75f}, {0.25f, 0.27f, 0.3f}, false, 0.7f)},
        {"facade_sand", 128, facade({0.85f, 0.70f, 0.45f}, {0.45f, 0.3f, 0.2f}, false, 0.4f)},
        {"facade_grey", 128, facade({0.62f, 0.63f, 0.64f}, {0.2f, 0.2f, 0.22f}, false, 0.78f)},
        {"facade_mint", 128, facade({0.62f, 0.82f, 0.70f}, {0.95f, 0.95f, 0.95f}, false, 0.5f)},
        {"shopfront_red", 128, shop_front({0.75f, 0.15f, 0.15f}, {0.85f, 0.2f, 0.2f})},
        {"shopfront_green", 128, shop_front({0.15f, 0.5f, 0.3f}, {0.2f, 0.6f, 0.35f})},
        {"shopfront_blue", 128, shop_front({0.15f, 0.3f, 0.65f}, {0.95f, 0.75f, 0.2f})},
    };
    std::vector<MadeFile> files;
    files.reserve(pictures.size());
    for (const Picture& p : pictures) files.push_back({std::string(p.name) + ".png", png(p)});
    return citybus::assets::write_or_check(argc, argv, "make_textures", files);
}
