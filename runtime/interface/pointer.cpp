/*
 * Passes one pointer's presses and releases on to interface objects through the world. A press
 * keeps two references: the object that was hit, and the receiver that got the pointer-down event.
 * The release sends pointer-up to that receiver, then uses both references to decide whether a
 * button is clicked. The held flag changes before the position is sent, so the input gets both in
 * one call.
 */
#include "runtime/interface/pointer.h"

#include "platform/input.h"
#include "runtime/core/host_input.h"

namespace cb::render {

namespace {

bool within(const Object* inner, const Object* outer) {
    for (const Object* o = inner; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

}  // namespace

Button* button_for(Object& object) {
    for (Object* o = &object; o; o = o->parent())
        if (Button* b = o->get<Button>()) return b;
    return nullptr;
}

void PointerRouter::move(World& world, const Canvas& canvas, Vec2 window_point) {
    HostInput(world).set_pointer(canvas.to_interface(window_point), held_, pointer_);
}

Object* PointerRouter::press(World& world, const Canvas& canvas, Vec2 window_point) {
    held_ = true;
    move(world, canvas, window_point);
    Object* hit = hit_test(world, canvas, window_point);
    if (!hit) {
        pressed_.reset();
        hit_.reset();
        return nullptr;
    }
    Object* receiver = pointer_receiver(*hit);
    pressed_ = receiver;
    hit_ = hit;
    world.send_pointer_down(*receiver, PointerEvent{canvas.to_interface(window_point), pointer_});
    return receiver;
}

Button* PointerRouter::release(World& world, const Canvas& canvas, Vec2 window_point) {
    held_ = false;
    move(world, canvas, window_point);
    // Both references are read and cleared before pointer-up is sent, so code that runs on that
    // event finds nothing pressed.
    Object* receiver = pressed_.get();
    Object* pressed_hit = hit_.get();
    pressed_.reset();
    hit_.reset();
    if (!receiver) return nullptr;
    world.send_pointer_up(*receiver, PointerEvent{canvas.to_interface(window_point), pointer_});
    Button* button = button_for(*receiver);
    if (!button) return nullptr;
    // A click needs the release over what was pressed.
    Object* now = hit_test(world, canvas, window_point);
    // Either object may lie inside the other: a press on a button's label released on its
    // background counts, and so does the reverse. A null pressed_hit matches neither way, which
    // leaves only the receiver test.
    if (!now || !(within(now, pressed_hit) || within(pressed_hit, now) || now == receiver)) return nullptr;
    return button->click() ? button : nullptr;
}

void PointerRouter::cancel(World& world) {
    held_ = false;
    const Vec2 at = world.input().pointer_position(pointer_);
    HostInput(world).set_pointer(at, false, pointer_);
    if (Object* receiver = pressed_.get()) world.send_pointer_up(*receiver, PointerEvent{at, pointer_});
    pressed_.reset();
    hit_.reset();
}

}  // namespace cb::render
