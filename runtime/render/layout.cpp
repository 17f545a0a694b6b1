/*
 * Places interface objects in the window and finds the one under a point. Canvas measures in
 * interface units with y going up from the bottom edge; box_of nests each rectangle in that of its
 * nearest ancestor with a LayoutRect, and to_screen flips the result into window pixels measured
 * from the top. interface_objects lists parents before their children, and hit_test walks the same
 * list backwards, so the later of two overlapping objects wins. pointer_receiver then climbs from
 * the object hit to one that acts on the press.
 */
#include "runtime/render/layout.h"

#include <algorithm>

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
    // A component type missing from this list counts as behaviour, so a new type that only shows
    // something would stop presses from reaching the parent until it is added here.
    return dynamic_cast<const Text*>(&c) || dynamic_cast<const Image*>(&c) || dynamic_cast<const RawImage*>(&c) ||
           dynamic_cast<const LayoutRect*>(&c) || dynamic_cast<const AudioSource*>(&c) ||
           dynamic_cast<const MeshRenderer*>(&c) || dynamic_cast<const LineRenderer*>(&c) ||
           dynamic_cast<const Light*>(&c) || dynamic_cast<const Camera*>(&c);
}

bool has_behaviour(const Object& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [](const auto& c) { return c->enabled() && !look_only(*c); });
}

void collect(Object& o, std::vector<Object*>& out) {
    if (!o.active_in_hierarchy() || o.destroying()) return;
    if (is_interface_object(o)) out.push_back(&o);
    for (Object* child : o.children()) collect(*child, out);
}

}  // namespace

// Each initialiser reads the one before it, so the members must be declared in the order window_,
// scale_, size_. The floor of one pixel keeps scale_ above zero for the divisions. A window twice
// the reference width at the reference height gets scale 1 and a canvas twice as wide.
Canvas::Canvas(Vec2 window_size)
    : window_{std::max(window_size.x, 1.0f), std::max(window_size.y, 1.0f)},
      scale_(std::min(window_.x / kReferenceWidth, window_.y / kReferenceHeight)),
      size_{window_.x / scale_, window_.y / scale_} {}

ScreenRect Canvas::to_screen(Vec2 center, Vec2 size) const {
    const float left = center.x - size.x * 0.5f;
    // With a canvas 100 high at scale 2, a box 20 high centred at y 80 has its top at 90, so it
    // starts at pixel row 20 and is 40 pixels high.
    const float top = center.y + size.y * 0.5f;
    return {left * scale_, (size_.y - top) * scale_, size.x * scale_, size.y * scale_};
}

Canvas::Box Canvas::box_of(const Object& object) const {
    const Object* parent = object.parent();
    while (parent && !parent->get<LayoutRect>()) parent = parent->parent();
    const Box outer = parent ? box_of(*parent) : Box{{0, 0}, size_};
    const LayoutRect* rect = object.get<LayoutRect>();
    // Without a LayoutRect of its own, an object fills its nearest placed ancestor, or the whole
    // canvas.
    if (!rect) return outer;
    const Vec2 center{outer.min.x + rect->anchor.x * outer.size.x + rect->anchored_position.x,
                      outer.min.y + rect->anchor.y * outer.size.y + rect->anchored_position.y};
    return {{center.x - rect->size.x * 0.5f, center.y - rect->size.y * 0.5f}, rect->size};
}

ScreenRect Canvas::rect_of(const Object& object) const {
    const Box b = box_of(object);
    return to_screen({b.min.x + b.size.x * 0.5f, b.min.y + b.size.y * 0.5f}, b.size);
}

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
    // Starting only from roots keeps a child from being listed twice, and lets collect drop a
    // whole subtree at an inactive parent.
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
    for (Object* o = &hit; o; o = o->parent())
        if (has_behaviour(*o)) return o;
    // Nothing up the chain acts, so the object hit receives the press itself.
    return &hit;
}

}  // namespace cb::render
