#include "runtime/render/textures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

#include "runtime/render/gl.h"

namespace cb::render {

namespace {

constexpr int kPatternSize = 128;

bool has_word(std::string_view lower, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

// A repeatable grain in 0..1 for pixel (x, y).
float grain(int x, int y) {
    auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

struct Rgb {
    float r, g, b;
};

Rgb pattern_pixel(std::string_view lower, int x, int y) {
    const float n = grain(x, y);
    const int s = kPatternSize;
    if (has_word(lower, {"road", "asphalt", "street"})) {
        const bool stripe = std::abs(x - s / 2) < 3 && (y % 64) < 36;  // the dashed centre line
        if (stripe) return {0.95f, 0.95f, 0.9f};
        const float g = 0.28f + 0.08f * n;
        return {g, g, g * 1.05f};
    }
    if (has_word(lower, {"grass"})) return {0.25f + 0.1f * n, 0.55f + 0.15f * n, 0.2f + 0.05f * n};
    if (has_word(lower, {"water"})) {
        const float wave =
            0.5f + 0.5f * std::sin(static_cast<float>(y) * 0.2f + std::sin(static_cast<float>(x) * 0.1f));
        return {0.15f + 0.1f * wave, 0.4f + 0.15f * wave, 0.75f + 0.1f * wave};
    }
    if (has_word(lower, {"arrow", "route", "flow"})) {
        // Chevrons pointing along +v, on a darker ground.
        const int dy = (y + std::abs(x - s / 2)) % 32;
        return dy < 10 ? Rgb{1, 1, 1} : Rgb{0.35f, 0.35f, 0.35f};
    }
    if (has_word(lower, {"brick", "wall", "building"})) {
        const int row = y / 16;
        const bool mortar = y % 16 < 2 || (x + (row % 2) * 16) % 32 < 2;
        return mortar ? Rgb{0.8f, 0.8f, 0.78f} : Rgb{0.65f + 0.1f * n, 0.32f + 0.05f * n, 0.25f};
    }
    const bool light = ((x / 16) + (y / 16)) % 2 == 0;
    const float g = light ? 0.95f : 0.7f;
    return {g, g, g};
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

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

void free_target(RenderTarget& t) {
    glDeleteFramebuffers(1, &t.framebuffer);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
}

}  // namespace

Texture make_pattern(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    Texture t;
    t.name = std::string(name);
    t.width = kPatternSize;
    t.height = kPatternSize;
    t.rgba.resize(static_cast<std::size_t>(kPatternSize * kPatternSize * 4));
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) {
            const Rgb c = pattern_pixel(lower, x, y);
            const auto i = static_cast<std::size_t>((y * kPatternSize + x) * 4);
            t.rgba[i] = byte(c.r);
            t.rgba[i + 1] = byte(c.g);
            t.rgba[i + 2] = byte(c.b);
            t.rgba[i + 3] = 255;
        }
    return t;
}

TextureCache::~TextureCache() {
    for (auto& [name, id] : named_) glDeleteTextures(1, &id);
    for (auto& [key, up] : images_) glDeleteTextures(1, &up.id);
    for (auto& [name, t] : targets_) free_target(t);
}

unsigned TextureCache::named(const std::string& name) {
    if (auto it = named_.find(name); it != named_.end()) return it->second;
    const Texture t = make_pattern(name);
    const unsigned id = upload(t.width, t.height, t.rgba.data());
    named_.emplace(name, id);
    return id;
}

unsigned TextureCache::image(const TexturePtr& picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() < static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height) * 4)
        return 0;
    auto it = images_.find(picture.get());
    // The same address may hold a newer picture once the old one is gone.
    if (it != images_.end() && it->second.picture.lock() == picture) return it->second.id;
    if (it != images_.end()) {
        glDeleteTextures(1, &it->second.id);
        images_.erase(it);
    }
    const unsigned id = upload(picture->width, picture->height, picture->rgba.data());
    images_[picture.get()] = {picture, id};
    return id;
}

RenderTarget& TextureCache::target(const std::string& name, int size) {
    if (auto it = targets_.find(name); it != targets_.end()) return it->second;
    RenderTarget t;
    t.width = t.height = size;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    t.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return targets_.emplace(name, t).first->second;
}

const RenderTarget* TextureCache::find_target(std::string_view name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? nullptr : &it->second;
}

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
