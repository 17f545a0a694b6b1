// The pointer (mouse, or a touch the window turns into one) on the interface.
//
// A press lands on the last drawn object under it that takes the pointer (layout.h); the
// receiver of that press (its nearest object with behaviour: a Button, a DriveButton, a
// SteeringWheel, a Joystick, the nitro button, ...) gets the world's pointer-down event. The
// release goes to the same receiver wherever it happens; when it happens over the pressed object
// and the receiver or one of its ancestors has a Button, that button is clicked
// (Button::click()). The input's pointer position follows the pointer in interface pixels of the
// reference screen, origin at the top left.
//
// This is the one place where drawing feeds the game, and it feeds it only input and pointer
// events, between frames.
#pragma once

#include "platform/core.h"
#include "platform/ui.h"
#include "runtime/interface/layout.h"

namespace cb::render {

class PointerRouter {
public:
    // The router of pointer `pointer` (0: the mouse; a finger gets an id of its own), whose
    // position and events carry that id.
    explicit PointerRouter(std::int64_t pointer = 0) : pointer_(pointer) {}

    // The pointer moved to `window_point` (window pixels).
    void move(World& world, const Canvas& canvas, Vec2 window_point);
    // A press at `window_point`; returns the receiver, or null when it landed on nothing.
    Object* press(World& world, const Canvas& canvas, Vec2 window_point);
    // The release; returns the button it clicked, or null.
    Button* release(World& world, const Canvas& canvas, Vec2 window_point);
    // Lets go without clicking (the window lost focus).
    void cancel(World& world);

    // The object the pointer holds down (its receiver), or null.
    [[nodiscard]] Object* pressed() const { return pressed_.get(); }
    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] std::int64_t pointer() const { return pointer_; }

private:
    std::int64_t pointer_;
    Ref<Object> pressed_;
    Ref<Object> hit_;
    bool held_ = false;
};

// The nearest Button on `object` or its ancestors, enabled or not; null when there is none.
[[nodiscard]] Button* button_for(Object& object);

}  // namespace cb::render
