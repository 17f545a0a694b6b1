/*
 * Turns a quality word into a setting, and the setting into the choice of shadows and the size of
 * the 3D view. Both sides of the view shrink by one factor, so its shape holds but for rounding to
 * whole pixels.
 */
#include "runtime/render/quality.h"

#include <algorithm>
#include <cmath>

namespace cb::render {

namespace {

constexpr double kMediumPixels = 960.0 * 540.0;
constexpr double kLowPixels = 640.0 * 360.0;

}  // namespace

std::optional<Quality> parse_quality(std::string_view word) {
    if (word == "low") return Quality::low;
    if (word == "medium") return Quality::medium;
    if (word == "high") return Quality::high;
    return std::nullopt;
}

const char* quality_name(Quality q) {
    switch (q) {
        case Quality::low:
            return "low";
        case Quality::medium:
            return "medium";
        case Quality::high:
            break;
    }
    return "high";
}

bool quality_shadows(Quality q) { return q != Quality::low; }

PixelSize scene_pixels(Quality q, PixelSize window) {
    // An empty window is handed back as it is, which also keeps the division below from meeting
    // zero.
    if (window.width <= 0 || window.height <= 0) return window;
    const double pixels = static_cast<double>(window.width) * static_cast<double>(window.height);
    const double budget = q == Quality::low ? kLowPixels : kMediumPixels;
    // The root is there because the factor applies to both sides: 1280x720 at low gives 230400 /
    // 921600 = 0.25, so a factor of 0.5 and 640x360.
    const double scale = q == Quality::high ? 1.0 : std::min(1.0, std::sqrt(budget / pixels));
    if (scale >= 1.0) return window;
    return {std::max(1, static_cast<int>(std::lround(window.width * scale))),
            std::max(1, static_cast<int>(std::lround(window.height * scale)))};
}

}  // namespace cb::render
