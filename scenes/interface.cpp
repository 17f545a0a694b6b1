/*
 * Assembles interface objects in layers. Every builder rests on element, which creates the object
 * and its layout rectangle; image adds a picture, and panel, gauge and button start from an image.
 * Most return the component they added, and its object() leads back to the object for use as a
 * parent.
 */
#include "scenes/interface.h"

namespace citybus::scenes::ui {

cb::Object& element(cb::World& world, std::string name, cb::Object* parent, Box box) {
    cb::Object& o = world.create(std::move(name), parent);
    auto& rect = o.add<cb::LayoutRect>();
    // With anchor (0, 1) and an offset of (60, -50), the centre lies 60 right of and 50 below the
    // parent's top left corner.
    rect.anchor = box.anchor;
    rect.anchored_position = box.at;
    rect.size = box.size;
    return o;
}

cb::Image& image(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour,
                 std::string sprite) {
    cb::Object& o = element(world, std::move(name), parent, box);
    auto& img = o.add<cb::Image>();
    img.color = colour;
    img.sprite = std::move(sprite);
    return img;
}

cb::Object& panel(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour, bool shown) {
    cb::Object& o = image(world, std::move(name), parent, box, colour).object();
    o.set_active(shown);
    return o;
}

cb::Text& text(cb::World& world, std::string name, cb::Object* parent, Box box, std::string shown, int font_size,
               cb::Color colour) {
    cb::Object& o = element(world, std::move(name), parent, box);
    auto& t = o.add<cb::Text>();
    t.text = std::move(shown);
    t.font_size = font_size;
    t.color = colour;
    return t;
}

cb::Image& gauge(cb::World& world, std::string name, cb::Object* parent, Box box, cb::Color colour) {
    cb::Image& img = image(world, std::move(name), parent, box, colour);
    img.fill = cb::Image::Fill::horizontal;
    img.fill_amount = 1;
    return img;
}

cb::Button& button(cb::World& world, std::string name, cb::Object* parent, Box box, std::string label, cb::Color colour,
                   int font_size) {
    cb::Object& o = image(world, std::move(name), parent, box, colour).object();
    auto& t = o.add<cb::Text>();
    t.text = std::move(label);
    t.font_size = font_size;
    // The parameter `colour` does not hide the namespace here, because a name before :: is looked
    // up only among namespaces and types.
    t.color = colour::dark_text;
    return o.add<cb::Button>();
}

}  // namespace citybus::scenes::ui
