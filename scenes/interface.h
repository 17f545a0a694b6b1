// Builders for interface objects: panels, texts, images, gauges and buttons, each with its layout
// rectangle in interface pixels of the 1280x720 reference screen (origin at the centre, +y up).
// A rectangle is placed within its parent's rectangle (the screen for a root).
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/ui.h"

namespace citybus::scenes::ui {

// Where an element sits: its centre's offset from the anchor point of its parent's rectangle,
// its size, and the anchor (0..1 of the parent, (0, 0) bottom left; the centre by default).
struct Box {
    cb::Vec2 at{};
    cb::Vec2 size{100, 40};
    cb::Vec2 anchor{0.5f, 0.5f};
};

// The whole reference screen.
inline constexpr Box kFullScreen{{0, 0}, {1280, 720}};

// The palette of the game's interface.
namespace colour {
inline constexpr cb::Color backdrop{0.02f, 0.03f, 0.08f, 0.72f};
inline constexpr cb::Color panel{0.10f, 0.14f, 0.24f, 0.94f};
inline constexpr cb::Color bar{0.05f, 0.07f, 0.12f, 0.80f};
inline constexpr cb::Color button{0.96f, 0.72f, 0.10f, 1};
inline constexpr cb::Color go{0.20f, 0.70f, 0.30f, 1};
inline constexpr cb::Color stop{0.80f, 0.22f, 0.18f, 1};
inline constexpr cb::Color quiet{0.30f, 0.36f, 0.48f, 1};
inline constexpr cb::Color control{1, 1, 1, 0.35f};
inline constexpr cb::Color highlight{0.30f, 0.85f, 1.0f, 0.55f};
inline constexpr cb::Color text{1, 1, 1, 1};
inline constexpr cb::Color dark_text{0.08f, 0.08f, 0.10f, 1};
inline constexpr cb::Color gold{1.0f, 0.84f, 0.20f, 1};
}  // namespace colour

// An interface object with only its layout rectangle (a group, a container).
cb::Object& element(cb::World& world, std::string name, cb::Object* parent, Box box);
// An image; `sprite` names a picture (a name containing "round" or "circle" draws round).
cb::Image& image(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour,
                 std::string sprite = {});
// A panel: an image backdrop that groups what lies on it, shown or hidden from the start.
cb::Object& panel(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour, bool shown);
cb::Text& text(cb::World& world, std::string name, cb::Object* parent, Box box, std::string shown, int font_size = 24,
               cb::Color colour = colour::text);
// A gauge that fills from the left; its fill amount starts full.
cb::Image& gauge(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour);
// A button: an image with the button widget and its label on the same object.
cb::Button& button(cb::World& world, std::string name, cb::Object* parent, Box box, std::string label,
                   cb::Color colour = colour::button, int font_size = 24);

}  // namespace citybus::scenes::ui
