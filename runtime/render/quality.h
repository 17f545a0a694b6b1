// How much the window draws, for a slow device: the sun's shadows, and how many pixels the 3D
// view is drawn at before it is stretched to the window (the interface is always drawn sharp, at
// the window's own pixels).
//
//   high    shadows, the 3D view at the window's pixels
//   medium  shadows, the 3D view at no more pixels than 960x540 holds (three quarters of 1280x720
//           each way; a larger window draws it smaller and stretches it: the default, since a
//           software renderer's time goes with the pixels it shades)
//   low     no shadows, the 3D view at no more pixels than 640x360 holds
#pragma once

#include <optional>
#include <string_view>

namespace cb::render {

enum class Quality { low, medium, high };

// "low", "medium" or "high"; none for any other word.
[[nodiscard]] std::optional<Quality> parse_quality(std::string_view word);
[[nodiscard]] const char* quality_name(Quality q);

[[nodiscard]] bool quality_shadows(Quality q);

struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size the 3D view is drawn at in a drawable of `window` pixels: never larger than the
// window, never smaller than one pixel, and of the window's shape.
[[nodiscard]] PixelSize scene_pixels(Quality q, PixelSize window);

}  // namespace cb::render
