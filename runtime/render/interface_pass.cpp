/*
 * Walks the world's interface objects and appends their faces to an ImGui draw list, in the order
 * `interface_objects` gives, so later objects cover earlier ones. Within an object the image comes
 * first, then wheel, stick and raw image, then a plain face for a button that has shown nothing,
 * and the text on top. Camera textures are only asked for here: `CameraPictures::begin` must have
 * run for the frame, and `draw_targets` must fill them before the list is rendered.
 */
#include "runtime/render/interface_pass.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/render/camera_pictures.h"
#include "runtime/render/control_faces.h"
#include "runtime/render/interface_pictures.h"
#include "runtime/render/textures.h"

namespace cb::render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

ImU32 to_imgui(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A tint that leaves a picture as it is.
bool plain(Color c) { return c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1; }

bool round_sprite(const std::string& sprite) {
    std::string lower(sprite);
    // The parameter is an unsigned char because `std::tolower` is undefined for the negative
    // values a plain char can take outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("circle") != std::string::npos || lower.find("round") != std::string::npos;
}

void fill_ellipse(ImDrawList& list, const ScreenRect& r, ImU32 color) {
    constexpr int kSegments = 48;
    std::vector<ImVec2> points;
    points.reserve(kSegments);
    const Vec2 c = r.center();
    // The points run clockwise on screen, since y grows downward; ImGui's convex fill needs that
    // order for its smoothed edge. The shape closes itself, so the first point is not repeated.
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSegments;
        points.emplace_back(c.x + std::cos(a) * r.width * 0.5f, c.y + std::sin(a) * r.height * 0.5f);
    }
    list.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), color);
}

// Clockwise from the top, as far round as `amount` (0..1): a pie cut to the rectangle, or to the
// ellipse inside it for a round sprite.
void fill_radial(ImDrawList& list, const ScreenRect& r, float amount, bool round, ImU32 color) {
    if (amount <= 0) return;
    const Vec2 c = r.center();
    const float diagonal = std::sqrt(r.width * r.width + r.height * r.height);
    // A square sprite's pie reaches a full diagonal, twice the distance from centre to corner, so
    // its outer edge passes beyond the corners and the clip rectangle makes the straight sides. A
    // round one ends on the ellipse and needs no clip.
    const Vec2 reach = round ? Vec2{r.width * 0.5f, r.height * 0.5f} : Vec2{diagonal, diagonal};
    // Steps are about 3.75 degrees: a quarter turn takes 24 triangles, a full one 96. `amount`
    // must not exceed 1, which `draw_filled` sees to.
    const int segments = std::max(2, static_cast<int>(std::ceil(96 * amount)));
    if (!round) list.PushClipRect(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()), true);
    auto point = [&](float t) {
        const float a = 2 * kPi * amount * t;
        return ImVec2(c.x + std::sin(a) * reach.x, c.y - std::cos(a) * reach.y);
    };
    for (int i = 0; i < segments; ++i)
        list.AddTriangleFilled(ImVec2(c.x, c.y), point(static_cast<float>(i) / static_cast<float>(segments)),
                               point(static_cast<float>(i + 1) / static_cast<float>(segments)), color);
    if (!round) list.PopClipRect();
}

void draw_picture(ImDrawList& list, const ScreenRect& r, const Picture* picture, bool round, ImU32 color) {
    if (picture) {
        add_picture(list, *picture, ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()), color);
    } else if (round) {
        fill_ellipse(list, r, color);
    } else {
        list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()), color);
    }
}

// The shown part of a filled image: a round image is clipped to the part (so it keeps its
// shape), a square one is drawn as the part with its picture cut to match.
void draw_part(ImDrawList& list, const ScreenRect& whole, const ScreenRect& part, const Picture* picture,
               const Picture& cut, bool round, ImU32 color) {
    if (round) {
        // Narrowing the rectangle would squash the ellipse, so it is drawn whole under a clip. The
        // clip is intersected with the one already set, so an outer clip still holds.
        list.PushClipRect(ImVec2(part.x, part.y), ImVec2(part.right(), part.bottom()), true);
        draw_picture(list, whole, picture, round, color);
        list.PopClipRect();
    } else {
        draw_picture(list, part, picture ? &cut : nullptr, false, color);
    }
}

// An Image's fill: the part of the rectangle (and of the picture) that shows.
void draw_filled(ImDrawList& list, const ScreenRect& r, const Image& image, const Picture* picture, bool round,
                 ImU32 color) {
    const float amount = std::clamp(image.fill_amount, 0.0f, 1.0f);
    switch (image.fill) {
        case Image::Fill::none:
            draw_picture(list, r, picture, round, color);
            return;
        case Image::Fill::horizontal: {
            ScreenRect part = r;
            // Fills from the left: at amount 0.25 a width of 200 becomes 50 and, for a picture
            // with u from 0 to 1, the right edge moves to 0.25, so the picture is cut and not
            // squeezed.
            part.width = r.width * amount;
            if (part.width <= 0) return;
            Picture cut;
            if (picture) {
                cut = *picture;
                cut.uv1.x = picture->uv0.x + (picture->uv1.x - picture->uv0.x) * amount;
            }
            draw_part(list, r, part, picture, cut, round, color);
            return;
        }
        case Image::Fill::vertical: {
            ScreenRect part = r;
            part.height = r.height * amount;
            // Fills from the bottom, so the top edge moves down: at amount 0.3 a height of 100
            // leaves 30 pixels, starting 70 below the top.
            part.y = r.bottom() - part.height;
            if (part.height <= 0) return;
            Picture cut;
            if (picture) {
                cut = *picture;
                // Measured from the bottom edge's v, which works whichever way v runs: amount 0.3
                // gives 0.7 for a picture from 0 to 1, and 0.3 for one from 1 to 0.
                cut.uv0.y = picture->uv1.y + (picture->uv0.y - picture->uv1.y) * amount;
            }
            draw_part(list, r, part, picture, cut, round, color);
            return;
        }
        case Image::Fill::radial:
            fill_radial(list, r, amount, round, color);
            return;
    }
}

// Adds words to a line until the next would pass `width`. A word wider than that is not split but
// overhangs on a line of its own. An empty paragraph, or a line break at the very end, gives an
// empty line that still takes up height.
std::vector<std::string> wrap_lines(ImFont* font, float size, float width, const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', i), paragraph.size());
            const std::string word = paragraph.substr(i, space - i);
            std::string tried = line;
            if (!tried.empty()) tried += ' ';
            tried += word;
            const float w = font->CalcTextSizeA(size, FLT_MAX, 0, tried.c_str()).x;
            if (w > width && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = std::move(tried);
            }
            i = space + 1;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

void draw_text_centered(ImDrawList& list, ImFont* font, float size, const ScreenRect& rect, Color color,
                        const std::string& text) {
    if (text.empty() || size <= 0) return;
    const std::vector<std::string> lines = wrap_lines(font, size, rect.width, text);
    const float line_height = size * 1.15f;
    const float total = line_height * static_cast<float>(lines.size());
    // Centres the block of lines, then the glyphs within their line height. For size 20, two lines
    // and a height of 100, the lines are 23 and the block 46, so y starts 27 + 1.5 below the top.
    // A block taller than the rectangle sticks out equally at both ends.
    float y = rect.y + (rect.height - total) * 0.5f + (line_height - size) * 0.5f;
    const ImU32 col = to_imgui(color);
    for (const std::string& line : lines) {
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x;
        // Whole pixels keep the glyphs sharp; `y` itself keeps its fraction, so the rounding does
        // not add up over the lines.
        list.AddText(font, size, ImVec2(std::round(rect.x + (rect.width - w) * 0.5f), std::round(y)), col,
                     line.c_str());
        y += line_height;
    }
}

int InterfacePass::draw(const World& world, const Canvas& canvas, ImDrawList& list, const Object* pressed,
                        CameraPictures* pictures) {
    int drawn = 0;
    for (const Object* o : interface_objects(world)) {
        const ScreenRect r = canvas.rect_of(*o);
        const Button* button = o->get<Button>();
        // A disabled button counts as none: no tint, no plain face, no fading of the text.
        if (button && !button->enabled()) button = nullptr;
        Color tint = Color::white();
        if (button && !button->interactable) tint = {0.55f, 0.55f, 0.55f, 0.6f};
        if (button && o == pressed) tint = times(tint, {0.75f, 0.75f, 0.75f, 1});
        bool shown = false;

        if (const Image* image = o->get<Image>(); image && image->enabled()) {
            Color color = times(image->color, tint);
            Picture picture;
            bool has_picture = false;
            // The material's own image wins; a texture drawn by a camera is looked up by the
            // sprite's name only when there is none.
            if (image->material) {
                color = times(color, image->material->color);
                if (const unsigned id = textures_.image(image->material->main_texture_image)) {
                    picture.id = id;
                    has_picture = true;
                }
            }
            const bool round = round_sprite(image->sprite);
            // `place` takes just a rectangle, so it can serve only an image with no tint, fill or
            // rounding. Any other camera image uses the render target's texture and is drawn like
            // a picture.
            const bool whole = image->fill == Image::Fill::none && !round && plain(color);
            if (!has_picture && !image->sprite.empty() && pictures && pictures->live(image->sprite)) {
                if (whole) {
                    pictures->place(list, image->sprite, r);
                    shown = true;
                } else if (const RenderTarget* t = pictures->target(image->sprite)) {
                    picture = target_picture(*t);
                    has_picture = true;
                }
            } else if (!has_picture && !image->sprite.empty()) {
                if (const RenderTarget* t = textures_.find_target(image->sprite)) {
                    picture = target_picture(*t);
                    has_picture = true;
                }
            }
            if (!shown) draw_filled(list, r, *image, has_picture ? &picture : nullptr, round, to_imgui(color));
            shown = true;
        }
        if (const SteeringWheel* wheel = o->get<SteeringWheel>(); wheel && wheel->enabled()) {
            // Only the tint's alpha is passed on, so the wheel of a non-interactable button fades
            // to 0.6, while a press, which darkens colours alone, does not change it.
            draw_steering_wheel(list, r, *wheel, tint.a);
            shown = true;
        }
        if (const Joystick* stick = o->get<Joystick>(); stick && stick->enabled()) {
            draw_joystick(list, r, *stick, canvas.scale() * canvas.scale_of(*o), tint.a);
            shown = true;
        }
        if (const RawImage* raw = o->get<RawImage>(); raw && raw->enabled()) {
            Picture picture;
            const Color color = times(raw->color, tint);
            if (const unsigned id = textures_.image(raw->texture)) {
                picture.id = id;
            } else if (raw->texture && pictures && pictures->live(raw->texture->name)) {
                if (plain(color)) {
                    pictures->place(list, raw->texture->name, r);
                    shown = true;
                } else if (const RenderTarget* t = pictures->target(raw->texture->name)) {
                    picture = target_picture(*t);
                }
            } else if (raw->texture) {
                if (const RenderTarget* t = textures_.find_target(raw->texture->name)) picture = target_picture(*t);
            }
            // Without an id nothing is drawn: either the camera's picture was already placed, or
            // there is none, and a raw image has no flat colour to fall back on as an Image has.
            if (picture.id) {
                draw_picture(list, r, &picture, false, to_imgui(color));
                shown = true;
            }
        }
        // Text does not count here: a button with only a label has shown nothing yet, so it gets
        // this face beneath the label.
        if (button && !shown) {
            // A button with no picture of its own still needs a face to press.
            const float rounding = std::min(r.width, r.height) * 0.2f;
            list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()),
                               to_imgui(times({0.18f, 0.42f, 0.78f, 0.95f}, tint)), rounding);
            shown = true;
        }
        if (const Text* text = o->get<Text>(); text && text->enabled() && !text->text.empty()) {
            draw_text_centered(
                list, font_, static_cast<float>(text->font_size) * canvas.scale() * canvas.scale_of(*o), r,
                times(text->color, button && !button->interactable ? Color{1, 1, 1, 0.6f} : Color::white()),
                text->text);
            shown = true;
        }
        // Counts objects, not components: one with both an image and a text adds one.
        drawn += shown ? 1 : 0;
    }
    return drawn;
}

}  // namespace cb::render
