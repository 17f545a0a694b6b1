// The one way a host (the simulator, the window, the browser page, a test harness) feeds a
// world its input: keys, pointers, the device's tilt and the interface's size. What it feeds
// takes effect at the next frame's sampling; the game reads it through World::input().
#pragma once

#include <cstdint>

#include "platform/core.h"
#include "platform/input.h"

namespace cb {

class HostInput {
public:
    explicit HostInput(World& world);

    void press(Key key);
    void release(Key key);
    // Held for exactly the next frame, then released.
    void tap(Key key);
    // Pointer `pointer` (0: the mouse; a finger's own id on a touch screen) is at `position` in
    // interface pixels, down or not. A finger that is up is forgotten; the mouse stays.
    void set_pointer(Vec2 position, bool held, std::int64_t pointer = 0);
    // The device's tilt as an acceleration direction (x: left/right, y: forward/back), -1 to 1.
    void set_tilt(Vec3 acceleration);
    // The screen measured in interface pixels (1280x720 widened or heightened to the window).
    void set_interface_size(Vec2 size);
    // The game controllers' sticks and triggers, combined.
    void set_pad_axes(PadAxes axes);

private:
    World& world_;
};

}  // namespace cb
