// Which lights light what: the world's enabled Light components as the scene shader takes them,
// and for each part the suns and the nearest lamps that reach it.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "platform/core.h"

namespace cb::render::scene {

constexpr int kMaxSuns = 4;   // directional lights a part is lit by
constexpr int kMaxLamps = 2;  // point and spot lights a part is lit by, the nearest ones

struct SceneLight {
    glm::vec3 position, direction, color;
    float range;
    bool spot;
};

// The lights of one part.
struct PickedLights {
    std::array<const SceneLight*, kMaxSuns> suns{};
    std::array<const SceneLight*, kMaxLamps> lamps{};
    int sun_count = 0;
    int lamp_count = 0;
    bool spot = false;  // one of the lamps is a spot light
    int reaching = 0;   // lamps whose range reaches the part, the nearest kMaxLamps of them picked

    bool operator==(const PickedLights&) const = default;
};

// The lights that reach one part: the directional ones, and the point and spot lights whose
// range touches the part's sphere, nearest first. Lights that cannot reach a part cost it
// nothing, so a street of lamps lights each building only by its own; a lamp turned down to
// nothing reaches no part at all.
class LightPicker {
public:
    explicit LightPicker(const World& world);
    // Lights in the world (not counting the default sun of a world without any).
    [[nodiscard]] int total() const { return total_; }
    // The sun that casts the shadows (the first directional light), or null.
    [[nodiscard]] const SceneLight* first_sun() const { return suns_.empty() ? nullptr : &suns_.front(); }

    [[nodiscard]] PickedLights pick(glm::vec3 center, float radius);

private:
    std::vector<SceneLight> suns_, lamps_;
    std::vector<std::pair<float, const SceneLight*>> near_;
    int total_ = 0;
};

}  // namespace cb::render::scene
