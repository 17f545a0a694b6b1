/*
 * Finds an object's rectangle by climbing to its layout parent, recursively up to the canvas, and
 * combining positions and scales on the way back. hit_test checks these rectangles from the last
 * drawn object to the first, and pointer_receiver climbs from a hit to the object that handles its
 * events. Nothing is cached, so each call sees the world's current layout.
 */
#include "runtime/interface/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace cb::render {

namespace {

template <class T>
bool has_enabled(const Object& o) {
    const T* c = o.get<T>();
    return c && c->enabled();
}

// Parts of an object that only show something or sit in the layout; a press on an object made
// only of these goes on to its parent.
bool look_only(const Component& c) {
    // An enabled component of a type not listed here, such as Button, counts as behaviour and
    // stops pointer_receiver's climb. A new display-only component belongs in this list, or it
    // would keep presses from reaching the parent.
    return component_cast<Text>(&c) || component_cast<Image>(&c) || component_cast<RawImage>(&c) ||
           component_cast<LayoutRect>(&c) || component_cast<AudioSource>(&c) || component_cast<MeshRenderer>(&c) ||
           component_cast<LineRenderer>(&c) || component_cast<Light>(&c) || component_cast<Camera>(&c);
}

bool has_behaviour(const Object& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [](const auto& c) { return c->enabled() && !look_only(*c); });
}

void collect(Object& o, std::vector<Object*>& out) {
    // An inactive or dying object drops its whole subtree. One that is merely no interface object
    // is left out itself, but its children are still visited.
    if (!o.active_in_hierarchy() || o.destroying()) return;
    if (is_interface_object(o)) out.push_back(&o);
    for (Object* child : o.children()) collect(*child, out);
}

}  // namespace

// The members are initialised in declaration order, each from the one before, so that order
// matters. The minimum of 1 keeps the scale above zero for the divisions. A 1920x1200 window gives
// scale min(1.5, 1.67) = 1.5 and a canvas of 1280x800.
Canvas::Canvas(Vec2 window_size)
    : window_{std::max(window_size.x, 1.0f), std::max(window_size.y, 1.0f)},
      scale_(std::min(window_.x / kReferenceWidth, window_.y / kReferenceHeight)),
      size_{window_.x / scale_, window_.y / scale_} {}

// Flips the y axis by measuring from the canvas top down to the rectangle's top edge. At scale 1
// on 1280x720, a 100x50 box centred at (640, 360) has its top at 385 and lands at x 590, y 335.
ScreenRect Canvas::to_screen(Vec2 center, Vec2 size) const {
    const float left = center.x - size.x * 0.5f;
    const float top = center.y + size.y * 0.5f;
    return {left * scale_, (size_.y - top) * scale_, size.x * scale_, size.y * scale_};
}

Canvas::Box Canvas::box_of(const Object& object) const {
    // The scales of this object and of the objects between it and its layout parent.
    Vec2 own{1, 1}, between{1, 1};
    const Object* parent = &object;
    // The body runs once before the test, so the object's own LayoutRect does not end the search.
    // `own` includes the object's scale and `between` leaves it out: an object scaled 2 in a plain
    // group scaled 3 has own 6 and between 3. Absolute values keep a mirrored object's size
    // positive.
    do {
        const Vec3 s = parent->local_scale();
        own = {own.x * std::abs(s.x), own.y * std::abs(s.y)};
        if (parent != &object) between = {between.x * std::abs(s.x), between.y * std::abs(s.y)};
        parent = parent->parent();
    } while (parent && !parent->get<LayoutRect>());
    // Without a layout parent the recursion ends at the canvas, centred at half its size with
    // scale 1.
    const Box outer = parent ? box_of(*parent) : Box{size_ * 0.5f, size_, {1, 1}};
    const Vec2 scale{outer.scale.x * own.x, outer.scale.y * own.y};
    const LayoutRect* rect = object.get<LayoutRect>();
    if (!rect) return {outer.center, {outer.size.x * own.x, outer.size.y * own.y}, scale};
    // The parent's own layout units: its drawn size without its scale.
    const Vec2 unscaled{outer.scale.x > 0 ? outer.size.x / outer.scale.x : 0,
                        outer.scale.y > 0 ? outer.size.y / outer.scale.y : 0};
    // The offset runs from the parent's centre in unscaled units. A parent drawn 400 wide at scale
    // 2 is 200 units wide, so anchor 1 with position -20 gives 0.5 * 200 - 20 = 80, drawn 160 to
    // the right when nothing between them is scaled.
    const Vec2 offset{(rect->anchor.x - 0.5f) * unscaled.x + rect->anchored_position.x,
                      (rect->anchor.y - 0.5f) * unscaled.y + rect->anchored_position.y};
    // Leaves out the object's own scale, which must resize it about its centre without moving it.
    const Vec2 reach{outer.scale.x * between.x, outer.scale.y * between.y};
    return {{outer.center.x + offset.x * reach.x, outer.center.y + offset.y * reach.y},
            {rect->size.x * scale.x, rect->size.y * scale.y},
            scale};
}

ScreenRect Canvas::rect_of(const Object& object) const {
    const Box b = box_of(object);
    return to_screen(b.center, b.size);
}

float Canvas::scale_of(const Object& object) const { return box_of(object).scale.y; }

// Disabled widgets count here, so their objects stay in the drawing list; takes_pointer is what
// asks for enabled ones.
bool is_interface_object(const Object& object) {
    return object.get<LayoutRect>() || object.get<Text>() || object.get<Image>() || object.get<RawImage>() ||
           object.get<Button>();
}

bool takes_pointer(const Object& object) {
    if (has_enabled<Image>(object) || has_enabled<RawImage>(object) || has_enabled<Button>(object)) return true;
    // An on-screen control given only a place, without a picture of its own.
    return object.get<LayoutRect>() && has_behaviour(object);
}

std::vector<Object*> interface_objects(const World& world) {
    std::vector<Object*> out;
    // Only roots start a walk, since collect reaches the descendants; starting from every object
    // would list children twice.
    for (Object* o : world.objects())
        if (!o->parent()) collect(*o, out);
    return out;
}

Object* hit_test(const World& world, const Canvas& canvas, Vec2 window_point) {
    const std::vector<Object*> objects = interface_objects(world);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (takes_pointer(**it) && canvas.rect_of(**it).contains(window_point)) return *it;
    return nullptr;
}

Object* pointer_receiver(Object& hit) {
    // A press on an Image inside a Button's object climbs to the Button. Disabled components do
    // not stop the climb.
    for (Object* o = &hit; o; o = o->parent())
        if (has_behaviour(*o)) return o;
    return &hit;
}

}  // namespace cb::render
