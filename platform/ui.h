// Interface widgets as components: texts, images with a fill amount, raw images, buttons,
// layout rectangles and line renderers. The layout uses interface pixels of a 1280x720
// reference screen, origin at the centre, +y up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/render.h"
#include "platform/texture.h"

namespace cb {

// Where an interface element sits: its anchored position relative to its anchor, and size.
class LayoutRect : public Component {
    CB_COMPONENT(LayoutRect)
public:
    Vec2 anchor{0.5f, 0.5f};   // 0..1 within the parent (0,0 bottom left)
    Vec2 anchored_position{};  // offset from the anchor, in interface pixels
    Vec2 size{100, 30};
};

class Text : public Component {
    CB_COMPONENT(Text)
public:
    std::string text;
    Color color = Color::white();
    int font_size = 24;
};

class Image : public Component {
    CB_COMPONENT(Image)
public:
    enum class Fill { none, horizontal, vertical, radial };
    std::string sprite;  // the picture's name
    Color color = Color::white();
    Fill fill = Fill::none;
    float fill_amount = 1;  // 0..1, used when fill is not none
    // A material drawn instead of the sprite when set; shared with whoever else holds it, so a
    // change to it shows on every image that uses it.
    std::shared_ptr<Material> material;
    void set_fill_amount(float amount);
};

class RawImage : public Component {
    CB_COMPONENT(RawImage)
public:
    TexturePtr texture;
    Color color = Color::white();
};

// A button's click runs its bindings in order; each is a published operation of a component,
// with an integer argument for operations that take one and the button's object as sender.
struct ButtonBinding {
    Ref<Component> target;
    std::string operation;
    int argument = 0;
    std::string text_argument;  // for operations that take a text
};

class Button : public Component {
    CB_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonBinding> on_click;

    // Adds a binding. An operation the target does not publish is an error line and no binding.
    bool bind(Component& target, std::string_view operation, int argument = 0);
    // Adds a binding to an operation that takes a text, such as a scene name.
    bool bind_text(Component& target, std::string_view operation, std::string text);
    // A pointer's press and release: when the button is active, enabled and interactable, it
    // becomes the selected control and its bindings run. Returns whether it reacted.
    bool click();
};

// A polyline drawn in the world, such as the route line.
class LineRenderer : public Component {
    CB_COMPONENT(LineRenderer)
public:
    std::vector<Vec3> points;
    float width = 0.5f;
    Color color{0.2f, 0.6f, 1, 1};
    int layer = 0;  // as a MeshRenderer's: drawn by the cameras whose culling_mask holds it
    void set_points(std::vector<Vec3> p) { points = std::move(p); }
};

}  // namespace cb
