// The screen as a finger meets it: the test ads first (ad_layer.h), then the interface's pointer
// router (pointer.h). Every face presses through it: the window turns mouse and touch events
// into pointer calls, and the simulator's `click`, the window's `--click` and the test harness
// press a named button with press_button(), where the button is drawn, so that a button under a
// panel or under a shown test ad cannot be pressed in any of them.
#pragma once

#include <string>
#include <string_view>

#include "platform/core.h"
#include "runtime/interface/layout.h"
#include "runtime/interface/pointer.h"

namespace cb::render {

struct PressResult {
    bool clicked = false;
    std::string error;  // why not, when not: what is missing or what covers the button
};

class Touchscreen {
public:
    // The screen as pointer `pointer` meets it (pointer.h).
    explicit Touchscreen(std::int64_t pointer = 0) : router_(pointer) {}

    // The pointer, in window pixels of `canvas`.
    void pointer_move(World& world, const Canvas& canvas, Vec2 window_point);
    void pointer_down(World& world, const Canvas& canvas, Vec2 window_point);
    void pointer_up(World& world, const Canvas& canvas, Vec2 window_point);
    // Lets go without clicking (the window lost focus).
    void cancel(World& world) { router_.cancel(world); }

    // Presses and releases the active button on the object named `name` at the centre of where
    // it is drawn. When anything else would take that press (a panel drawn over it, a test ad),
    // nothing is pressed and the error names what covers the button.
    PressResult press_button(World& world, const Canvas& canvas, std::string_view name);

    // Puts the pointer down on the centre of where the active object named `name` is drawn, as a
    // finger held there would (a game controller's button holding the nitro), when that object
    // takes the press there; else nothing is pressed and the error says why. let_go() lifts it
    // where it went down, which clicks a button held so.
    PressResult hold(World& world, const Canvas& canvas, std::string_view name);
    void let_go(World& world, const Canvas& canvas);

    // The object the pointer holds down (its receiver), or null.
    [[nodiscard]] Object* pressed() const { return router_.pressed(); }
    [[nodiscard]] std::int64_t pointer() const { return router_.pointer(); }

private:
    PointerRouter router_;
    Vec2 held_at_{};
};

}  // namespace cb::render
