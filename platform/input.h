// Keyboard, back key and pointer input, sampled once per frame before anything else runs.
#pragma once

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

class Input {
public:
    virtual ~Input() = default;
    // Went down this frame.
    [[nodiscard]] virtual bool key_down(Key key) const = 0;
    // Is down.
    [[nodiscard]] virtual bool key_held(Key key) const = 0;
    // Went up this frame.
    [[nodiscard]] virtual bool key_up(Key key) const = 0;
    // Pointer in interface pixels, origin at the top left.
    [[nodiscard]] virtual Vec2 pointer_position() const = 0;
    // The screen measured in interface pixels: 1280x720, widened or heightened to the shape of
    // the window it is shown in.
    [[nodiscard]] virtual Vec2 interface_size() const = 0;
    [[nodiscard]] virtual bool pointer_held() const = 0;
    // Device tilt as an acceleration direction (x: left/right, y: forward/back), -1 to 1.
    [[nodiscard]] virtual Vec3 acceleration() const = 0;
};

struct PointerEvent {
    Vec2 position;
};

}  // namespace cb
