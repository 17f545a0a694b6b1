/*
 * Turns names, pictures and render target requests into GL textures and keeps them for reuse. A
 * name gives its registered picture or, failing that, a pattern drawn from the words in the name;
 * a picture object is cached by its address with a weak reference, so the cache does not keep it
 * alive. Pixels for both go through upload(), while render targets are allocated empty with a
 * depth buffer and a framebuffer. The cache owns the GL names it returns, and add_picture(),
 * image() and collect() may delete some, so callers should ask again rather than hold on to them.
 */
#include "runtime/render/textures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/render/gl.h"

namespace cb::render {

namespace {

// The bands, chevrons, bricks and checks below repeat every 32 or 64 pixels, which divide this
// evenly, so they join up when tiled.
constexpr int kPatternSize = 128;

// Matches anywhere in the name, also inside a longer word: "railroad" counts as "road". `lower`
// must already be in lower case.
bool has_word(std::string_view lower, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

// A repeatable grain in 0..1 for pixel (x, y).
float grain(int x, int y) {
    // The mixing is done unsigned, where overflow wraps by definition. The low 16 bits over 65535
    // give 0 to 1, both ends included.
    auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

struct Rgb {
    float r, g, b;
};

// The tests run in order and the first match wins, so "road junction" is drawn as a junction and
// "grass wall" as grass. Moving a test changes what such names look like.
Rgb pattern_pixel(std::string_view lower, int x, int y) {
    const float n = grain(x, y);
    const int s = kPatternSize;
    const float tar = 0.26f + 0.06f * n;
    const Rgb asphalt{tar, tar, tar * 1.04f};
    const Rgb paint{0.93f, 0.93f, 0.88f};
    if (has_word(lower, {"junction", "crossing"})) {
        // A junction 16 m square (8 pixels a metre): the four arms' zebra crossings from 5 m to
        // 7.5 m out, 0.5 m stripes a metre apart across the 10 m road, and a stop line at each
        // arm's outer edge across the lane that comes in (traffic keeps to the right).
        const int c = s / 2, road = 40, zebra_in = 40, zebra_out = 60;
        // `out` is the distance from the centre along an arm and `across` the place over its
        // width. Adding `road` keeps the dividend above zero, so stripes stay 4 pixels wide
        // through the middle: across = 64 gives 40 / 4 = 10, even, painted.
        auto crossing = [&](int out, int across) {
            return out >= zebra_in && out < zebra_out && std::abs(across - c) < road &&
                   ((across - c + road) / 4) % 2 == 0;
        };
        // Paints 61 to 63 pixels out, just inside the edge. Each call below passes the half of its
        // arm that is to be painted.
        auto stop = [&](int out, bool incoming) { return out >= zebra_out + 1 && out < zebra_out + 4 && incoming; };
        const int up = y - c, right = x - c;
        if (crossing(up, x) || crossing(-up, x) || crossing(right, y) || crossing(-right, y)) return paint;
        if (stop(up, x < c) || stop(-up, x > c) || stop(right, y > c) || stop(-right, y < c)) return paint;
        return asphalt;
    }
    if (has_word(lower, {"road", "asphalt", "street"})) {
        // 10 m of road across (12.8 pixels a metre), 6 m along: solid edge lines 0.3 m in from
        // each side and the dashed centre line, 3 m painted and 3 m clear.
        const bool edge = (x >= 4 && x < 6) || (x >= s - 6 && x < s - 4);
        // Doubling centres the line between two pixels: with s = 128 only x = 63 and x = 64 pass.
        const bool centre = std::abs(2 * x + 1 - s) < 3 && y < s / 2;
        return edge || centre ? paint : asphalt;
    }
    if (has_word(lower, {"stripes", "advert", "poster"})) {
        // Bright bands across the diagonal.
        constexpr std::array<Rgb, 4> bands{
            {{0.95f, 0.35f, 0.25f}, {0.98f, 0.8f, 0.2f}, {0.25f, 0.7f, 0.9f}, {0.95f, 0.95f, 0.92f}}};
        // Bands are 16 steps of x + y wide: x = 40, y = 30 gives 70 / 16 = 4, and 4 % 4 is the
        // first colour again.
        return bands[static_cast<std::size_t>(((x + y) / 16) % 4)];
    }
    if (has_word(lower, {"grass"})) return {0.25f + 0.1f * n, 0.55f + 0.15f * n, 0.2f + 0.05f * n};
    if (has_word(lower, {"water"})) {
        // The inner sine shifts the phase along x, which bends the crests. The outer one is
        // brought from -1..1 to 0..1.
        const float wave =
            0.5f + 0.5f * std::sin(static_cast<float>(y) * 0.2f + std::sin(static_cast<float>(x) * 0.1f));
        return {0.15f + 0.1f * wave, 0.4f + 0.15f * wave, 0.75f + 0.1f * wave};
    }
    if (has_word(lower, {"arrow", "route", "flow"})) {
        // Chevrons pointing along +v, on a darker ground.
        const int dy = (y + std::abs(x - s / 2)) % 32;
        // Away from the middle column the band starts at a smaller y: the white rows 0 to 9 at x =
        // 64 become 22 to 31 of the repeat before at x = 54.
        return dy < 10 ? Rgb{1, 1, 1} : Rgb{0.35f, 0.35f, 0.35f};
    }
    if (has_word(lower, {"brick", "wall", "building"})) {
        const int row = y / 16;
        // Odd rows shift by half a brick: in row 1 the upright joint falls at x = 16 and 17, in
        // row 0 at x = 0 and 1.
        const bool mortar = y % 16 < 2 || (x + (row % 2) * 16) % 32 < 2;
        return mortar ? Rgb{0.8f, 0.8f, 0.78f} : Rgb{0.65f + 0.1f * n, 0.32f + 0.05f * n, 0.25f};
    }
    // A name with none of the words above gets grey checks of 16 pixels.
    const bool light = ((x / 16) + (y / 16)) % 2 == 0;
    const float g = light ? 0.95f : 0.7f;
    return {g, g, g};
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// `rgba` must hold width * height * 4 bytes, which callers ensure, since GL reads that many
// unchecked. The new texture is left bound to GL_TEXTURE_2D.
unsigned upload(int width, int height, const std::uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The interface shows a picture once, edge to edge; the scene repeats it through its own
    // sampler (scene_pass.cpp).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

Texture make_pattern(std::string_view name) {
    std::string lower(name);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    Texture t;
    t.name = std::string(name);
    t.width = kPatternSize;
    t.height = kPatternSize;
    t.rgba.resize(static_cast<std::size_t>(kPatternSize) * kPatternSize * 4);
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) {
            const Rgb c = pattern_pixel(lower, x, y);
            const auto i = (static_cast<std::size_t>(y) * kPatternSize + static_cast<std::size_t>(x)) * 4;
            t.rgba[i] = byte(c.r);
            t.rgba[i + 1] = byte(c.g);
            t.rgba[i + 2] = byte(c.b);
            t.rgba[i + 3] = 255;
        }
    return t;
}

// Deleting GL objects needs the context they were made in, so the cache has to go before it does.
TextureCache::~TextureCache() {
    for (auto& [name, id] : named_) glDeleteTextures(1, &id);
    for (auto& [key, up] : images_) glDeleteTextures(1, &up.id);
    for (auto& [name, t] : targets_) free_target(t);
}

// Looks for an uploaded texture, then a registered picture, then draws a pattern. The result is
// kept under the name, so the pixels are made and sent once.
unsigned TextureCache::named(const std::string& name) {
    if (auto it = named_.find(name); it != named_.end()) return it->second;
    unsigned id = 0;
    if (auto picture = pictures_.find(name); picture != pictures_.end()) {
        const Texture& t = picture->second;
        id = upload(t.width, t.height, t.rgba.data());
    } else {
        const Texture t = make_pattern(name);
        id = upload(t.width, t.height, t.rgba.data());
    }
    named_.emplace(name, id);
    return id;
}

// Refuses a picture without a positive size or with too few bytes, and then leaves what the name
// had untouched. An accepted one is uploaded when named() next asks for it.
bool TextureCache::add_picture(const std::string& name, Texture picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return false;
    // A pattern already uploaded for the name gives way to the picture.
    if (auto it = named_.find(name); it != named_.end()) {
        glDeleteTextures(1, &it->second);
        named_.erase(it);
    }
    pictures_.insert_or_assign(name, std::move(picture));
    return true;
}

// Returns 0 for a null, empty or short picture. A cached picture is not read again, so pixels
// changed in place do not reach the texture; a new picture object does.
unsigned TextureCache::image(const TexturePtr& picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() < static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height) * 4)
        return 0;
    auto it = images_.find(picture.get());
    // The same address may hold a newer picture once the old one is gone.
    if (it != images_.end() && it->second.picture.lock() == picture) return it->second.id;
    // The entry belongs to a picture that is gone, so its texture is freed before the address is
    // used anew.
    if (it != images_.end()) {
        glDeleteTextures(1, &it->second.id);
        images_.erase(it);
    }
    const unsigned id = upload(picture->width, picture->height, picture->rgba.data());
    images_[picture.get()] = {picture, id};
    return id;
}

// Leaves texture, renderbuffer and framebuffer bindings at 0, not at what they were, so a caller
// in the middle of a pass must bind its own again. Failure shows only in `complete`.
RenderTarget make_target(int width, int height, TargetColour colour) {
    RenderTarget t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
#if defined(__EMSCRIPTEN__)
    (void)colour;  // WebGL has no blue-first upload
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // Unsized with blue-first pixels is how the GL is asked for its blue-first layout; GL_RGBA8
    // is always red-first.
    if (colour == TargetColour::stretch)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 exists, so sampling is held to it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    t.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// Resetting the struct makes a second call harmless: GL ignores deletes of name 0.
void free_target(RenderTarget& t) {
    glDeleteFramebuffers(1, &t.framebuffer);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

// `size` counts only when the name is first asked for; later calls return the target as it was
// made.
RenderTarget& TextureCache::target(const std::string& name, int size) {
    if (auto it = targets_.find(name); it != targets_.end()) return it->second;
    return targets_.emplace(name, make_target(size, size)).first->second;
}

// Looks without creating, and gives null for a name target() has not made yet.
const RenderTarget* TextureCache::find_target(std::string_view name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? nullptr : &it->second;
}

// Frees the textures of pictures that no one holds any more. erase() returns the next entry, so
// the loop steps forward itself only when it keeps one.
void TextureCache::collect() {
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->second.picture.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace cb::render
