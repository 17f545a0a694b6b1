// A framebuffer of its own (a colour texture and depth) that the 3D view is drawn into,
// at fewer pixels than the window has or as many, then copied onto the window's framebuffer
// (stretched with linear filtering when it is smaller).
#pragma once

#include "runtime/render/quality.h"
#include "runtime/render/textures.h"

namespace cb::render {

class ScaledTarget {
public:
    ScaledTarget() = default;
    ~ScaledTarget();
    ScaledTarget(const ScaledTarget&) = delete;
    ScaledTarget& operator=(const ScaledTarget&) = delete;

    // Binds the target at `size` (made or remade when the size changes) for drawing. False, with
    // the window's framebuffer bound, when the GL cannot make it.
    [[nodiscard]] bool bind(PixelSize size);
    // Copies what was drawn over the whole of the default framebuffer of `window` pixels, and
    // leaves that framebuffer bound.
    void show(PixelSize window);

private:
    RenderTarget target_;
    unsigned program_ = 0, vertex_array_ = 0;  // the stretch, made on first use
};

}  // namespace cb::render
