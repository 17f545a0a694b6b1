// Where interface objects sit in the window.
//
// Interface objects are those with a LayoutRect, Text, Image, RawImage or Button. Their layout is
// given in interface pixels of the 1280x720 reference screen (origin at the centre, +y up); the
// window shows that screen scaled uniformly by min(width / 1280, height / 720), so the canvas is
// the whole window measured in interface pixels (1280x720 exactly for a 16:9 window, wider or
// taller otherwise). An object's rectangle is placed within its nearest ancestor that has a
// LayoutRect (else the canvas): centre = parent's bottom left + anchor * parent's size +
// anchored position, with the LayoutRect's size. An interface object without a LayoutRect covers
// its parent's rectangle.
// An object's scale (x and y of its local scale, times those of its ancestors) scales it about
// its centre, and everything under it with it: its size, its children's places and sizes, and the
// size of its texts. So an element the interface animation swells or shrinks is drawn, and takes
// presses, at the size it has reached.
//
// Everything here reads the world and changes nothing; no GL is needed.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/math.h"

namespace cb::render {

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// A rectangle in window pixels, origin at the top left, +y down.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    [[nodiscard]] bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    [[nodiscard]] Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    [[nodiscard]] float right() const { return x + width; }
    [[nodiscard]] float bottom() const { return y + height; }
};

// The window as the interface sees it.
class Canvas {
public:
    // `window_size` in window (logical) pixels; a zero size counts as 1x1.
    explicit Canvas(Vec2 window_size);

    [[nodiscard]] Vec2 window_size() const { return window_; }
    // Window pixels per interface pixel.
    [[nodiscard]] float scale() const { return scale_; }
    // The canvas measured in interface pixels.
    [[nodiscard]] Vec2 size() const { return size_; }

    // A window point as the input reports the pointer: interface pixels, origin at the top left.
    [[nodiscard]] Vec2 to_interface(Vec2 window_point) const {
        return {window_point.x / scale_, window_point.y / scale_};
    }
    [[nodiscard]] Vec2 to_window(Vec2 interface_point) const {
        return {interface_point.x * scale_, interface_point.y * scale_};
    }
    // A rectangle given by its centre and size in canvas units (origin bottom left, +y up).
    [[nodiscard]] ScreenRect to_screen(Vec2 center, Vec2 size) const;

    // The object's rectangle in window pixels (the canvas for an object outside any layout).
    [[nodiscard]] ScreenRect rect_of(const Object& object) const;
    // How much the object is drawn larger than its layout says, from its own and its ancestors'
    // scales (the vertical one, which texts follow; never negative).
    [[nodiscard]] float scale_of(const Object& object) const;

private:
    // A rectangle in canvas units (origin bottom left, +y up) and the scale its children's
    // layout is drawn at.
    struct Box {
        Vec2 center;
        Vec2 size;
        Vec2 scale{1, 1};
    };
    [[nodiscard]] Box box_of(const Object& object) const;

    Vec2 window_;
    float scale_;
    Vec2 size_;
};

// Whether the object carries an interface widget or a LayoutRect.
[[nodiscard]] bool is_interface_object(const Object& object);
// Whether a pointer press can land on the object: an enabled Image, RawImage or Button on it.
[[nodiscard]] bool takes_pointer(const Object& object);

// The active interface objects in drawing order: roots in creation order, each followed by its
// descendants depth first; a later one is drawn over an earlier one.
[[nodiscard]] std::vector<Object*> interface_objects(const World& world);

// The object a press at `window_point` lands on: the last drawn one that takes the pointer and
// whose rectangle holds the point; null when there is none.
[[nodiscard]] Object* hit_test(const World& world, const Canvas& canvas, Vec2 window_point);

// The object that receives the pointer events of a press on `hit`: the hit object itself when it
// carries anything besides look-only widgets (Text, Image, RawImage, LayoutRect), else its
// nearest such ancestor, else the hit object.
[[nodiscard]] Object* pointer_receiver(Object& hit);

}  // namespace cb::render
