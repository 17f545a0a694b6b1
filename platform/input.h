// Keyboard, back key and pointer input, sampled once per frame before anything else runs.
#pragma once

#include <cstdint>

#include <optional>
#include <string_view>

#include "platform/math.h"

namespace cb {

enum class Key {
    escape,  // also the phone's back key
    p,
    up,
    down,
    left,
    right,
    w,
    a,
    s,
    d,
    space,
    left_shift,
    n,
    h,
    c,
    enter,
    count_
};

// The key named as the simulator's scripts name it ("escape", "p", "up", "space", ...).
std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

// A game controller's analog driving controls, every connected one together, with the dead
// zones taken out: the stick's steering and the triggers' throttle and brake.
struct PadAxes {
    float steer = 0;     // -1 (full left) .. 1 (full right)
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
    friend bool operator==(const PadAxes&, const PadAxes&) = default;
};

class Input {
public:
    virtual ~Input() = default;
    // Went down this frame.
    [[nodiscard]] virtual bool key_down(Key key) const = 0;
    // Is down.
    [[nodiscard]] virtual bool key_held(Key key) const = 0;
    // Went up this frame.
    [[nodiscard]] virtual bool key_up(Key key) const = 0;
    // Pointer in interface pixels, origin at the top left: the one that moved last.
    [[nodiscard]] virtual Vec2 pointer_position() const = 0;
    // One pointer of several (0: the mouse; every finger on a touch screen is one of its own, by
    // the id its pointer events carry); where it was last when it is gone.
    [[nodiscard]] virtual Vec2 pointer_position(std::int64_t pointer) const = 0;
    // The screen measured in interface pixels: 1280x720, widened or heightened to the shape of
    // the window it is shown in.
    [[nodiscard]] virtual Vec2 interface_size() const = 0;
    // Whether any pointer is down.
    [[nodiscard]] virtual bool pointer_held() const = 0;
    // Device tilt as an acceleration direction (x: left/right, y: forward/back), -1 to 1.
    [[nodiscard]] virtual Vec3 acceleration() const = 0;
    // The game controllers' sticks and triggers (their buttons press keys and on-screen controls).
    [[nodiscard]] virtual PadAxes pad_axes() const = 0;
};

struct PointerEvent {
    Vec2 position;
    std::int64_t pointer = 0;  // which pointer (Input::pointer_position(pointer) follows it)
};

}  // namespace cb
